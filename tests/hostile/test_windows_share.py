"""tarnweld.exe under Wine with a drive whose server stops answering: the window appears and
the stream logs on, and Escape ends the program within a second. The query stuck in the system
keeps the ended process until the share answers (a FUSE request its server has read cannot be
taken back, even by SIGKILL): the window is gone within the second, the exit status follows the
share's end. The drive is S: of the test prefix
(scripts/wine-prefix), with a FUSE file system of this test's own mounted on its folder.

Wine's own server asks each file system for its size when a program first opens a file on it,
and a share silent to every caller would freeze every program of the prefix, Wine's services
included, where Windows would freeze only the callers. The share therefore keeps only the size
queries of tarnweld.exe waiting and answers everything else."""

import os
import select
import shutil
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from fuse_mount import (ATTR_OUT, ENOENT, ENOSYS, FUSE_ACCESS, FUSE_BATCH_FORGET, FUSE_FORGET,
                        FUSE_GETATTR, FUSE_INIT, FUSE_INTERRUPT, FUSE_LOOKUP, FUSE_OPENDIR,
                        FUSE_READDIR, FUSE_RELEASEDIR, FUSE_STATFS, OPEN_OUT, STATFS_OUT,
                        FuseMount)
from hostile import ends_within, requires_root, wait_until

PREFIX = None  # set from --prefix: the Wine prefix of the Windows build folder
HELPER = None  # set from --helper: a Windows program that only waits


def program_of(thread):
    """The command line's first word of the process that a thread belongs to."""
    try:
        with open(f"/proc/{thread}/cmdline", "rb") as cmdline:
            return cmdline.read().split(b"\0")[0].decode("utf-8", "replace")
    except OSError:
        return ""


class StalledShare:
    """An empty directory served over FUSE whose size queries from the given programs never end
    while it stalls (from the start, unless told otherwise)."""

    def __init__(self, mount_point, programs=("tarnweld.exe",), stalling=True):
        self.mount = FuseMount(mount_point, "tarnweld@server.invalid:/share", "fuse.sshfs",
                               ",allow_other")
        self.programs = tuple(program.lower() for program in programs)
        self.stalling = threading.Event()
        if stalling:
            self.stalling.set()
        self.stalled = threading.Event()  # a query of the program is kept waiting
        self.stop_reading, self.stop_writing = os.pipe()
        self.server = threading.Thread(target=self._serve, daemon=True)
        self.server.start()

    def _serve(self):
        while self.stop_reading not in select.select([self.mount.fd, self.stop_reading], [], [])[0]:
            request = self.mount.read()
            if request is None:
                return
            opcode, unique, thread, body = request
            if opcode == FUSE_INIT:
                self.mount.reply_init(unique, body)
            elif opcode == FUSE_GETATTR:
                self.mount.reply(unique, 0, ATTR_OUT.pack(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0o40755, 2, 0, 0, 0, 4096, 0))
            elif opcode == FUSE_OPENDIR:
                self.mount.reply(unique, 0, OPEN_OUT.pack(1, 0, 0))
            elif opcode in (FUSE_READDIR, FUSE_RELEASEDIR, FUSE_ACCESS):
                self.mount.reply(unique)
            elif (opcode == FUSE_STATFS and self.stalling.is_set()
                  and program_of(thread).lower().endswith(self.programs)):
                self.stalled.set()
            elif opcode == FUSE_STATFS:
                self.mount.reply(unique, 0, STATFS_OUT.pack(1000, 500, 500, 100, 50, 4096, 255,
                                                            4096, 0))
            elif opcode == FUSE_LOOKUP:
                self.mount.reply(unique, -ENOENT)
            elif opcode not in (FUSE_FORGET, FUSE_BATCH_FORGET, FUSE_INTERRUPT):
                self.mount.reply(unique, -ENOSYS)

    def close(self):
        """Ends the share: what still waits on it gets its error now, once nothing reads it."""
        os.write(self.stop_writing, b"x")
        self.server.join()
        self.mount.close()
        for fd in (self.stop_reading, self.stop_writing):
            os.close(fd)


def wine_environment(**extra):
    environment = dict(os.environ, WINEPREFIX=PREFIX, WINEDEBUG="-all",
                       WINEDLLOVERRIDES="mscoree,mshtml=")
    environment.pop("TARNWELD_UI", None)
    environment.update(extra)
    return environment


def find_window(caption, process):
    """The process's own visible window: Wine hands a gone program's window ids to the next."""
    found = subprocess.run(["xdotool", "search", "--onlyvisible", "--pid", str(process.pid),
                            "--name", f"^{caption}$"],
                           capture_output=True, text=True, check=False)
    return found.stdout.split()[0] if found.stdout.split() else None


@requires_root
@unittest.skipUnless(os.path.exists("/dev/fuse"), "needs /dev/fuse")
@unittest.skipUnless(shutil.which("xdotool") and os.environ.get("DISPLAY"), "needs a display")
class StalledDrive(unittest.TestCase):
    def setUp(self):
        self.mount_point = os.path.join(PREFIX, "test-drives", "stalled")
        if not os.path.islink(os.path.join(PREFIX, "dosdevices", "s:")):
            self.fail("the prefix lacks its test drive S: (scripts/wine-prefix)")
        self.share = None

    def tearDown(self):
        if self.share:
            self.share.close()

    def start(self, arguments, **options):
        process = subprocess.Popen(["/usr/lib/wine/wine64", BINARY] + arguments,
                                   stderr=subprocess.DEVNULL, **options)
        self.addCleanup(lambda: process.poll() is None and (process.kill(), process.wait()))
        return process

    def test_the_window_appears_and_ends_on_escape_while_a_query_hangs(self):
        self.share = StalledShare(self.mount_point)
        program = self.start(["2000"], env=wine_environment())
        caption = "Tarnweld Refresh 2000 ms"
        shown = []
        self.assertTrue(
            wait_until(lambda: shown.append(find_window(caption, program)) or shown[-1], 30),
            "no window")
        self.assertTrue(self.share.stalled.wait(15), "no size query reached S:")

        window = shown[-1]
        self.assertIsNone(program.poll(), "the program ended")
        # Typed on the focused window: a key sent to a named window that the press has closed
        # leaves its release unsent, and the display repeats it into every later window.
        subprocess.run(["xdotool", "windowfocus", "--sync", window], check=True)
        started = time.monotonic()
        subprocess.run(["xdotool", "key", "Escape"], check=True)
        self.assertTrue(wait_until(lambda: find_window(caption, program) is None, 15), "still shown")
        self.assertLess(time.monotonic() - started, ends_within(1.0))
        self.share.close()
        self.share = None
        self.assertEqual(program.wait(15), 0)

    def test_the_stream_logs_a_helper_while_a_query_hangs(self):
        self.share = StalledShare(self.mount_point)
        helper = os.path.join(PREFIX, "drive_c", "tw-stalled.exe")
        shutil.copy(HELPER, helper)
        self.addCleanup(os.remove, helper)
        log = tempfile.TemporaryFile()
        self.addCleanup(log.close)
        self.start(["2000", "tw-stalled.exe"], stdout=log,
                   env=wine_environment(TARNWELD_UI="stream"))
        self.assertTrue(self.share.stalled.wait(15), "no size query reached S:")
        watched = subprocess.Popen(["/usr/lib/wine/wine64", helper, "600"],
                                   env=wine_environment())
        self.addCleanup(lambda: (watched.kill(), watched.wait()))
        written = lambda: os.pread(log.fileno(), 4096, 0)
        self.assertTrue(wait_until(lambda: written().endswith(b"\r\n"), 20), written())
        self.assertIn(b"\ttw-stalled.exe (", written())

    def test_a_drive_whose_queries_hang_stays_listed_with_sizes_at_zero(self):
        """The drive line's own list, read again and again while S: hangs: the refused type
        query keeps the type S: answered before, so S: stays, its sizes "0"."""
        printer = os.path.basename(DRIVES)
        self.share = StalledShare(self.mount_point, programs=(printer,), stalling=False)
        lister = subprocess.Popen(["/usr/lib/wine/wine64", DRIVES], stdin=subprocess.PIPE,
                                  stdout=subprocess.PIPE, stderr=subprocess.DEVNULL, text=True,
                                  env=wine_environment())
        self.addCleanup(lambda: lister.poll() is None and (lister.kill(), lister.wait()))

        def listed():
            lister.stdin.write("\n")
            lister.stdin.flush()
            drives = {}
            for line in iter(lister.stdout.readline, "end\n"):
                self.assertTrue(line, "the drive lister ended")
                root, kind, sizes = line.rstrip("\n").split("\t")
                drives[root] = (kind, sizes)
            return drives

        self.assertEqual(listed()["S:\\"][0], "Fixed drive")
        self.share.stalling.set()
        for listing in range(3):
            drives = listed()
            self.assertIn("S:\\", drives, f"S: dropped out of listing {listing + 1}")
            self.assertEqual(drives["S:\\"], ("Fixed drive", "0/0"))
            self.assertNotEqual(drives["C:\\"][1], "0/0", "C: waits for S:")
        self.assertTrue(self.share.stalled.is_set(), "no size query reached S:")
        lister.stdin.close()
        self.share.close()
        self.share = None
        self.assertEqual(lister.wait(15), 0)


BINARY = None
DRIVES = None  # set from --drives: a Windows program that lists the drives on request


def main():
    global BINARY, PREFIX, HELPER, DRIVES
    args = sys.argv[1:]
    for option in ("--binary", "--prefix", "--helper", "--drives"):
        at = args.index(option)
        value = os.path.abspath(args[at + 1])
        del args[at: at + 2]
        if option == "--binary":
            BINARY = value
        elif option == "--prefix":
            PREFIX = value
        elif option == "--helper":
            HELPER = value
        else:
            DRIVES = value
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
