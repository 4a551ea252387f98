"""A process list that cannot be read at all: no line is concluded from it, and the user is told
once, not left with a log that simply stays empty. And names that only the command line has."""

import os
import resource
import signal
import subprocess
import tempfile
import unittest

import hostile
from hostile import Program, WatchedProcesses, main, unique_name, wait_until


class FailingWalks(unittest.TestCase):
    def setUp(self):
        if hostile.SANITIZED:
            self.skipTest("the sanitizers' own runtime needs descriptors the limit leaves none of")

    def test_walks_that_always_fail_are_said_once(self):
        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (6, 6))

        with WatchedProcesses(unique_name("twfd")) as watched, Program(
                ["2000", watched.name], preexec_fn=few_descriptors) as program:
            self.assertTrue(wait_until(lambda: "cannot be read" in program.errors()))
            failed = program.wakeups()
            self.assertTrue(wait_until(lambda: program.wakeups() >= failed + 2),
                            "two more refreshes that fail")
            status, _ = program.end()
            errors = program.errors()
        self.assertEqual(status, 0, errors)
        self.assertEqual(errors, "tarnweld: the process list cannot be read; until it can, no "
                                 "start or stop is logged\n")


class ScriptNames(unittest.TestCase):
    # The kernel names a script's process after the script, cut at 15 bytes (here inside an
    # "é"), and its executable is the interpreter: only the command line has the whole name.
    def test_a_script_is_watched_by_its_whole_name(self):
        name = unique_name("twsc")[:8] + "ééééé.sh"
        with tempfile.TemporaryDirectory() as directory, tempfile.TemporaryFile() as log:
            path = os.path.join(directory, name)
            with open(path, "w", encoding="utf-8") as script:
                script.write("#!/bin/sh\nsleep 600\n")
            os.chmod(path, 0o755)
            running = subprocess.Popen([path], start_new_session=True)
            try:
                with Program(["2000", name], stdout=log) as program:
                    def logged():
                        log.seek(0)
                        return f"\t{name} ({running.pid})\t" in log.read().decode("utf-8")
                    self.assertTrue(wait_until(logged, 15), program.errors())
                    status, _ = program.end()
                    self.assertEqual(status, 0, program.errors())
            finally:
                os.killpg(running.pid, signal.SIGKILL)  # the script and its sleep
                running.wait()


class CutNames(unittest.TestCase):
    # ps -e and pgrep show the 15 bytes the kernel keeps of a longer name; typed as they show
    # it, or whole, the name is watched, and the log shows it whole.
    def test_a_long_name_is_watched_as_ps_shows_it_or_whole(self):
        name = unique_name("twcut") + "-program-name"
        for watched in (name[:15], name):
            with self.subTest(watched=watched), WatchedProcesses(name) as running, \
                    tempfile.TemporaryFile() as log:
                with Program(["2000", watched], stdout=log) as program:
                    def logged():
                        log.seek(0)
                        return f"\t{name} ({running.pids()[0]})\t" in log.read().decode()
                    self.assertTrue(wait_until(logged), program.errors())
                    status, _ = program.end()
                    self.assertEqual(status, 0, program.errors())


if __name__ == "__main__":
    main()
