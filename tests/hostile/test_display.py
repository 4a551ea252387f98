"""The window front-end where the display is not there or the arguments look like options of the
toolkit: the program's arguments are names to watch, and a display that does not answer makes
it fall back instead of ending."""

import glob
import os
import resource
import select
import shutil
import signal
import socket
import subprocess
import struct
import tempfile
import threading
import unittest

import hostile
from hostile import PATIENCE, Program, main, wait_until

NO_DISPLAY = {"DISPLAY": None, "WAYLAND_DISPLAY": None, "QT_QPA_PLATFORM": None}


class Xvfb:
    """A virtual X display of its own, gone with the test. Xvfb picks a free display number and
    writes it once it serves the display: other work on the machine may hold any fixed one."""

    def __init__(self):
        reading, writing = os.pipe()
        self.process = subprocess.Popen(["Xvfb", "-displayfd", str(writing), "-screen", "0",
                                         "1024x768x24", "-nolisten", "tcp"],
                                        stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                        pass_fds=[writing])
        os.close(writing)
        with os.fdopen(reading) as told:
            ready, _, _ = select.select([told], [], [], PATIENCE)
            number = told.readline().strip() if ready else ""
        if not number.isdigit():
            self.close()
            raise unittest.SkipTest("Xvfb did not start")
        self.number = int(number)

    @property
    def display(self):
        return f":{self.number}"

    def windows(self):
        tree = subprocess.run(["xwininfo", "-root", "-tree"], env={"DISPLAY": self.display},
                              capture_output=True, text=True)
        return tree.stdout

    def close(self):
        self.process.terminate()
        self.process.wait()


class FickleDisplay:
    """An X display that answers the first connection, as the program's own check makes it, and
    refuses every later one, as a server that has reached its limit of clients does: Qt's own
    connection is then refused."""

    def __init__(self):
        os.makedirs("/tmp/.X11-unix", exist_ok=True)
        self.listener = socket.socket(socket.AF_UNIX)
        for number in range(600, 700):
            path = f"/tmp/.X11-unix/X{number}"
            if not os.path.exists(path):
                try:
                    self.listener.bind(path)
                    break
                except OSError:
                    continue
        else:
            raise unittest.SkipTest("no free X display number")
        self.path, self.display = path, f":{number}"
        self.listener.listen()
        self.connections = 0
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                client, _ = self.listener.accept()
            except OSError:
                return
            with client:
                client.recv(4096)  # the setup request, little-endian as it says
                self.connections += 1
                if self.connections == 1:
                    # Success: protocol 11.0, no vendor, no formats, no screens.
                    client.sendall(struct.pack("<BBHHH", 1, 0, 11, 0, 8) +
                                   struct.pack("<IIIIHHBBBBBBBB4x", 0, 0x200000, 0x1FFFFF, 256,
                                               0, 65535, 0, 0, 0, 0, 32, 32, 8, 255))
                else:
                    reason = b"Maximum number of clients reached"
                    padded = reason + b"\0" * (-len(reason) % 4)
                    client.sendall(struct.pack("<BBHHH", 0, len(reason), 11, 0,
                                               len(padded) // 4) + padded)
                client.recv(4096)  # until the client closes

    def close(self):
        self.listener.close()
        os.unlink(self.path)


class DisplayChoice(unittest.TestCase):
    def test_a_display_that_refuses_the_toolkit_gives_the_next_front_end_with_one_line(self):
        display = FickleDisplay()
        try:
            with Program(["2000"], ui=None, env={**NO_DISPLAY, "DISPLAY": display.display}) \
                    as program:
                program.wait_for_handlers()
                self.assertTrue(program.running(), program.errors())
                status, _ = program.end()
                self.assertEqual(status, 0, program.errors())
                self.assertEqual(program.errors().count("\n"), 1, program.errors())
                self.assertIn("tarnweld: the window front-end could not be started (Qt cannot "
                              "use the display: Maximum number of clients reached)",
                              program.errors())
                self.assertGreaterEqual(display.connections, 2)
        finally:
            display.close()

    # With no descriptor to spare, nothing can start: said, and a failure, not an abort.
    def test_where_no_front_end_can_start_the_program_says_so_and_fails(self):
        if hostile.SANITIZED:
            self.skipTest("the sanitizers' own runtime needs descriptors the limit leaves none of")

        def few_descriptors():
            resource.setrlimit(resource.RLIMIT_NOFILE, (4, 4))

        with Program(["2000"], env=NO_DISPLAY, preexec_fn=few_descriptors) as program:
            self.assertTrue(wait_until(lambda: not program.running()))
            self.assertEqual(program.process.returncode, 1, program.errors())
            self.assertEqual(program.errors(),
                             "tarnweld: the stream front-end could not be started (pipe2: Too "
                             "many open files)\n"
                             "tarnweld: no front-end can show the program here; ending\n")


    def test_a_display_that_is_not_there_gives_the_next_front_end_with_one_line(self):
        cases = [
            ({"DISPLAY": ":97"}, None, "no window front-end: the display does not answer "
                                       "(DISPLAY=:97)"),
            ({"WAYLAND_DISPLAY": "wayland-97"}, None,
             "no window front-end: the display does not answer (WAYLAND_DISPLAY=wayland-97)"),
            ({}, "window", "TARNWELD_UI=window: no display"),
        ]
        for env, ui, said in cases:
            with self.subTest(env=env, ui=ui), Program(["2000"], ui=ui,
                                                       env={**NO_DISPLAY, **env}) as program:
                program.wait_for_handlers()
                self.assertTrue(program.running(), program.errors())
                status, _ = program.end()
                self.assertEqual(status, 0)
                self.assertEqual(program.errors().count("\n"), 1, program.errors())
                self.assertIn(said, program.errors())

    @unittest.skipIf(glob.glob("/usr/lib/*/qt6/plugins/platforms/libqwayland*"),
                     "Qt has its Wayland plugin here")
    def test_a_wayland_display_without_the_toolkits_plugin_gives_the_next_front_end(self):
        with tempfile.TemporaryDirectory() as runtime, socket.socket(socket.AF_UNIX) as display:
            display.bind(os.path.join(runtime, "wayland-0"))
            display.listen()
            env = {**NO_DISPLAY, "XDG_RUNTIME_DIR": runtime, "QT_QPA_PLATFORM": "wayland"}
            with Program(["2000"], ui=None, env=env) as program:
                program.wait_for_handlers()
                self.assertTrue(program.running(), program.errors())
                status, _ = program.end()
                self.assertEqual(status, 0)
                self.assertIn("no window front-end: QT_QPA_PLATFORM=wayland names a platform "
                              "that this Qt does not have", program.errors())


@unittest.skipUnless(shutil.which("Xvfb") and shutil.which("xwininfo"), "needs Xvfb, xwininfo")
class WindowArguments(unittest.TestCase):
    def setUp(self):
        self.x = Xvfb()

    def tearDown(self):
        self.x.close()

    def test_arguments_that_look_like_toolkit_options_are_names_to_watch(self):
        for arguments in (["2000", "-platform", "twx"], ["2000", "x", "-qwindowtitle", "PWNED"]):
            with self.subTest(arguments=arguments), Program(
                    arguments, ui="window", env={**NO_DISPLAY, "DISPLAY": self.x.display}) as program:
                self.assertTrue(wait_until(lambda: "Tarnweld Refresh 2000 ms" in self.x.windows()),
                                program.errors())
                self.assertNotIn("PWNED", self.x.windows())
                # The window leaves SIGTERM to the system.
                status, _ = program.end(handled=False)
                self.assertEqual(status, -signal.SIGTERM)


if __name__ == "__main__":
    main()
