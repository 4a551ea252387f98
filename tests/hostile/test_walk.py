"""A process list that cannot be read at all: no line is concluded from it, and the user is told
once, not left with a log that simply stays empty."""

import resource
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


if __name__ == "__main__":
    main()
