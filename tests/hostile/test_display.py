"""The window front-end where the display is not there or the arguments look like options of the
toolkit: the program's arguments are names to watch, and a display that does not answer makes
it fall back instead of ending."""

import glob
import os
import select
import shutil
import signal
import socket
import subprocess
import tempfile
import unittest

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


class DisplayChoice(unittest.TestCase):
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
