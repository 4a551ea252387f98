"""Broken outputs of the stream front-end: a reader that stops reading or goes away, a full
device, a full file system that frees up, closed standard descriptors. Nothing may hang, and
nothing may be dropped without a word."""

import fcntl
import os
import resource
import signal
import struct
import subprocess
import tempfile
import termios
import unittest

from hostile import (Program, WatchedProcesses, ends_within, main, requires_root, unique_name,
                     wait_until)

F_SETPIPE_SZ = 1031


def waiting_bytes(fd):
    return struct.unpack("i", fcntl.ioctl(fd, termios.FIONREAD, b"\0" * 4))[0]


def pid_of(line):
    """The pid in column 3 of a log line."""
    return int(line.split("\t")[2].rsplit("(", 1)[1].rstrip(")"))


class BrokenOutputs(unittest.TestCase):
    def test_a_reader_that_never_reads_holds_neither_refreshes_nor_signals(self):
        with WatchedProcesses(unique_name("twst"), 200) as watched:
            reading, writing = os.pipe()
            fcntl.fcntl(writing, F_SETPIPE_SZ, 4096)
            with Program(["2000", watched.name], stdout=writing) as program:
                os.close(writing)
                # 200 start lines are far more than the pipe holds: it fills to within a line.
                self.assertTrue(wait_until(lambda: waiting_bytes(reading) > 4000))
                status, seconds = program.end(signal.SIGTERM)
                self.assertLess(seconds, ends_within(1.0))
                self.assertEqual(status, 1)
                self.assertIn("log lines were not written: standard output did not take them",
                              program.errors())
            os.close(reading)

    def test_a_full_device_is_said_at_once_and_the_lines_kept_are_told_at_the_end(self):
        with WatchedProcesses(unique_name("twfu"), 3) as watched:
            with open("/dev/full", "wb") as full:
                with Program(["2000", watched.name], stdout=full) as program:
                    self.assertTrue(wait_until(lambda: "No space left on device" in
                                               program.errors(), timeout=15))
                    status, _ = program.end()
                    errors = program.errors()
        self.assertEqual(status, 1)
        self.assertEqual(errors.count("cannot write the log to standard output"), 1, errors)
        self.assertIn("3 log lines were not written", errors)

    @requires_root
    def test_a_full_file_system_gets_every_line_in_order_once_it_has_room(self):
        with tempfile.TemporaryDirectory() as mount, WatchedProcesses(
                unique_name("twfs"), 3) as watched:
            pids = watched.pids()
            subprocess.run(["mount", "-t", "tmpfs", "-o", "size=64k", "tarnweld-full", mount],
                           check=True)
            try:
                filler = os.path.join(mount, "filler")
                subprocess.run(["dd", "if=/dev/zero", f"of={filler}", "bs=4k"],
                               stderr=subprocess.DEVNULL)
                log = os.path.join(mount, "log")
                with open(log, "wb") as out, Program(["2000", watched.name],
                                                     stdout=out) as program:
                    self.assertTrue(wait_until(lambda: "No space left on device" in
                                               program.errors(), timeout=15))
                    os.remove(filler)
                    self.assertTrue(wait_until(lambda: "takes the log again" in
                                               program.errors(), timeout=15))
                    status, _ = program.end()
                    errors = program.errors()
                with open(log, encoding="utf-8") as written:
                    lines = written.read().splitlines()
            finally:
                subprocess.run(["umount", "-l", mount], check=True)
        self.assertEqual(status, 0, errors)
        self.assertIn("no line was lost", errors)
        self.assertEqual(sorted(pid_of(line) for line in lines), sorted(pids), lines)

    def test_closed_standard_descriptors_end_the_stream_with_a_word(self):
        for closed in ([1], [0, 1]):
            with self.subTest(closed=closed), WatchedProcesses(unique_name("twcl")) as watched:
                def close_them():
                    for fd in closed:
                        os.close(fd)
                with Program(["2000", watched.name], stdout=None, stdin=None,
                             preexec_fn=close_them) as program:
                    self.assertTrue(wait_until(lambda: not program.running()))
                    self.assertEqual(program.process.returncode, 1)
                    self.assertIn("standard output is closed", program.errors())

    def test_a_reader_that_went_away_ends_the_stream_with_a_word(self):
        with WatchedProcesses(unique_name("twgo")) as watched:
            reading, writing = os.pipe()
            os.close(reading)
            with Program(["2000", watched.name], stdout=writing) as program:
                os.close(writing)
                self.assertTrue(wait_until(lambda: not program.running()))
                self.assertEqual(program.process.returncode, 1)
                self.assertIn("standard output is gone (Broken pipe)", program.errors())

    # With nothing to write, only the system's word on the descriptor tells that it has gone:
    # a pipe whose reader ended, a terminal closed after `tarnweld 2000 x & disown` (its
    # program gets no SIGHUP, as the terminal is not its own).
    def test_an_output_gone_between_lines_ends_the_stream_at_once(self):
        def pipe():
            reading, writing = os.pipe()
            return writing, reading, "Broken pipe"

        def terminal():
            controller, terminal_end = os.openpty()
            return terminal_end, controller, "Input/output error"

        for make in (pipe, terminal):
            with self.subTest(output=make.__name__):
                written, other_end, reason = make()
                with Program(["2000", unique_name("twnl")], stdout=written) as program:
                    os.close(written)
                    program.wait_for_handlers()
                    os.close(other_end)
                    self.assertTrue(wait_until(lambda: not program.running()), program.errors())
                    self.assertEqual(program.process.returncode, 1)
                    self.assertIn(f"tarnweld: standard output is gone ({reason}); ending",
                                  program.errors())

    # As `ulimit -f` or LimitFSIZE= in a unit set it: the write that reaches the limit fails
    # (EFBIG) where SIGXFSZ would have ended the program without a word.
    def test_a_file_size_limit_is_said_and_the_lines_it_refused_are_told_at_the_end(self):
        def limit_file_size():
            resource.setrlimit(resource.RLIMIT_FSIZE, (1024, resource.RLIM_INFINITY))

        with tempfile.TemporaryDirectory() as directory, WatchedProcesses(
                unique_name("twfz"), 30) as watched:
            log = os.path.join(directory, "log")
            with open(log, "wb") as out, Program(["2000", watched.name], stdout=out,
                                                 preexec_fn=limit_file_size) as program:
                self.assertTrue(wait_until(lambda: "File too large" in program.errors(), 15),
                                program.errors())
                status, _ = program.end()
                errors = program.errors()
            size = os.path.getsize(log)
        self.assertEqual(status, 1, errors)
        self.assertEqual(errors.count("cannot write the log to standard output (File too large)"),
                         1, errors)
        self.assertRegex(errors, r"\d+ log lines were not written")
        self.assertEqual(size, 1024)


if __name__ == "__main__":
    main()
