"""The terminal front-end where the terminal or its input is hostile: a terminal that cannot move
its cursor, input that never ends, a hang-up with and without SIGHUP."""

import os
import pty
import select
import signal
import subprocess
import termios
import threading
import unittest

from hostile import Program, WatchedProcesses, ends_within, main, unique_name, wait_until


class Terminal:
    """A pseudo-terminal whose screen output is collected while the program runs."""

    def __init__(self):
        self.master, self.slave = pty.openpty()
        self.stop_reading, self.reader_stops = os.pipe()
        self.screen = b""
        self.reader = threading.Thread(target=self._read, daemon=True)
        self.reader.start()

    def _read(self):
        while True:
            ready, _, _ = select.select([self.master, self.stop_reading], [], [])
            if self.stop_reading in ready:
                return
            try:
                chunk = os.read(self.master, 65536)
            except OSError:
                return
            if not chunk:
                return
            self.screen += chunk

    def text(self):
        return self.screen.decode("utf-8", "replace")

    def modes(self):
        return termios.tcgetattr(self.slave)

    def hang_up(self):
        """Closes the master for good: a reader still in read() would keep it open."""
        os.write(self.reader_stops, b"x")
        self.reader.join()
        os.close(self.master)
        os.close(self.stop_reading)
        os.close(self.reader_stops)

    def close(self):
        os.close(self.slave)


class HostileTerminals(unittest.TestCase):
    def test_a_terminal_that_cannot_move_its_cursor_gets_the_stream(self):
        terminal = Terminal()
        with WatchedProcesses(unique_name("twdu")) as watched, Program(
                ["2000", watched.name], ui=None, env={"TERM": "dumb", "DISPLAY": None,
                                                      "WAYLAND_DISPLAY": None},
                stdout=terminal.slave) as program:
            self.assertTrue(wait_until(lambda: f"\t{watched.name} (" in terminal.text()))
            status, _ = program.end()
            self.assertEqual(status, 0)
            self.assertIn("no terminal front-end: the terminal (TERM=dumb) cannot move its cursor",
                          program.errors())
        self.assertNotIn("\x1b[", terminal.text())
        terminal.close()

    # Run in a session of its own, so that keys are not taken from the terminal of the test.
    def test_endless_input_starves_neither_the_refreshes_nor_the_signals(self):
        terminal = Terminal()
        yes = subprocess.Popen(["yes"], stdout=subprocess.PIPE)
        try:
            with WatchedProcesses(unique_name("twye")) as watched, Program(
                    ["2000", watched.name], ui="terminal", env={"TERM": "xterm"},
                    stdin=yes.stdout, stdout=terminal.slave, start_new_session=True) as program:
                self.assertTrue(wait_until(lambda: f"{watched.name} (" in terminal.text()))
                status, seconds = program.end()
                self.assertEqual(status, 0)
                self.assertLess(seconds, ends_within(1.0))
        finally:
            yes.kill()
            yes.wait()
            yes.stdout.close()
        terminal.close()

    def test_sighup_leaves_the_terminal_as_it_was(self):
        terminal = Terminal()
        before = terminal.modes()
        with Program(["2000"], ui="terminal", env={"TERM": "xterm"}, stdin=terminal.slave,
                     stdout=terminal.slave) as program:
            self.assertTrue(wait_until(lambda: "Tarnweld Refresh 2000 ms" in terminal.text()))
            status, _ = program.end(signal.SIGHUP)
        self.assertEqual(status, 0)
        self.assertEqual(terminal.modes(), before)
        self.assertTrue(wait_until(lambda: "\x1b[?1049l" in terminal.text()),
                        "the alternate screen ends")
        terminal.close()

    # As under runuser in a terminal that is then closed: the hang-up sends no signal to the
    # program, which is in a session of its own.
    def test_a_terminal_that_hangs_up_without_a_signal_ends_the_program(self):
        terminal = Terminal()
        with Program(["2000"], ui="terminal", env={"TERM": "xterm"}, stdin=terminal.slave,
                     stdout=terminal.slave, start_new_session=True) as program:
            self.assertTrue(wait_until(lambda: "Tarnweld Refresh 2000 ms" in terminal.text()))
            terminal.close()
            terminal.hang_up()
            self.assertTrue(wait_until(lambda: not program.running()))
            self.assertEqual(program.process.returncode, 0)

    # As after `tarnweld 2000 x & disown` in a terminal that is then closed: no signal comes, and
    # every write fails with EIO.
    def test_the_stream_ends_on_a_terminal_that_hung_up(self):
        terminal = Terminal()
        with WatchedProcesses(unique_name("twhu")) as watched, Program(
                ["2000", watched.name], stdout=terminal.slave, stdin=subprocess.DEVNULL,
                start_new_session=True) as program:
            self.assertTrue(wait_until(lambda: f"\t{watched.name} (" in terminal.text(), 15))
            terminal.hang_up()
            watched.stop()  # a stop line to write
            self.assertTrue(wait_until(lambda: not program.running(), 30), program.errors())
            self.assertEqual(program.process.returncode, 1)
            self.assertIn("standard output is gone (Input/output error)", program.errors())
        terminal.close()


if __name__ == "__main__":
    main()
