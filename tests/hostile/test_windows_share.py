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

import ctypes
import os
import select
import shutil
import struct
import subprocess
import sys
import tempfile
import threading
import time
import unittest

from hostile import ends_within, requires_root, wait_until

PREFIX = None  # set from --prefix: the Wine prefix of the Windows build folder
HELPER = None  # set from --helper: a Windows program that only waits

FUSE_LOOKUP, FUSE_FORGET, FUSE_GETATTR, FUSE_STATFS = 1, 2, 3, 17
FUSE_INIT, FUSE_OPENDIR, FUSE_READDIR, FUSE_RELEASEDIR = 26, 27, 28, 29
FUSE_ACCESS, FUSE_INTERRUPT, FUSE_BATCH_FORGET = 34, 36, 42
ENOENT, ENOSYS = 2, 38
IN_HEADER = struct.Struct("<IIQQIIIHH")  # len, opcode, unique, nodeid, uid, gid, pid, extlen, pad
OUT_HEADER = struct.Struct("<IiQ")  # len, error, unique
INIT_OUT = struct.Struct("<IIIIHHIIHHI28x")  # protocol 7.31
ATTR_OUT = struct.Struct("<QII6Q10I")  # validity, then an empty directory's attributes
OPEN_OUT = struct.Struct("<QII")
STATFS_OUT = struct.Struct("<5Q4I24x")


def program_of(thread):
    """The command line's first word of the process that a thread belongs to."""
    try:
        with open(f"/proc/{thread}/cmdline", "rb") as cmdline:
            return cmdline.read().split(b"\0")[0].decode("utf-8", "replace")
    except OSError:
        return ""


class StalledShare:
    """An empty directory served over FUSE whose size queries from tarnweld.exe never end."""

    def __init__(self, mount_point):
        self.fd = os.open("/dev/fuse", os.O_RDWR)
        self.stalled = threading.Event()  # a query of the program is kept waiting
        libc = ctypes.CDLL(None, use_errno=True)
        options = f"fd={self.fd},rootmode=40000,user_id=0,group_id=0,allow_other".encode()
        if libc.mount(b"tarnweld@server.invalid:/share", mount_point.encode(), b"fuse.sshfs", 0,
                      options) != 0:
            os.close(self.fd)
            raise unittest.SkipTest(f"cannot mount FUSE: {os.strerror(ctypes.get_errno())}")
        self.mount_point = mount_point
        self.stop_reading, self.stop_writing = os.pipe()
        self.server = threading.Thread(target=self._serve, daemon=True)
        self.server.start()

    def _serve(self):
        while True:
            if self.stop_reading in select.select([self.fd, self.stop_reading], [], [])[0]:
                return
            try:
                request = os.read(self.fd, 1 << 20)
            except OSError:
                return
            _, opcode, unique, _, _, _, thread, *_ = IN_HEADER.unpack_from(request)
            from_program = program_of(thread).lower().endswith("tarnweld.exe")
            if opcode == FUSE_INIT:
                _, _, readahead = struct.unpack_from("<III", request, IN_HEADER.size)
                self._reply(unique, 0, INIT_OUT.pack(7, 31, readahead, 0, 16, 12, 4096, 1, 1, 0, 0))
            elif opcode == FUSE_GETATTR:
                self._reply(unique, 0, ATTR_OUT.pack(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                     0o40755, 2, 0, 0, 0, 4096, 0))
            elif opcode == FUSE_OPENDIR:
                self._reply(unique, 0, OPEN_OUT.pack(1, 0, 0))
            elif opcode in (FUSE_READDIR, FUSE_RELEASEDIR, FUSE_ACCESS):
                self._reply(unique, 0, b"")
            elif opcode == FUSE_STATFS and from_program:
                self.stalled.set()
            elif opcode == FUSE_STATFS:
                self._reply(unique, 0, STATFS_OUT.pack(1000, 500, 500, 100, 50, 4096, 255, 4096, 0))
            elif opcode == FUSE_LOOKUP:
                self._reply(unique, -ENOENT, b"")
            elif opcode not in (FUSE_FORGET, FUSE_BATCH_FORGET, FUSE_INTERRUPT):
                self._reply(unique, -ENOSYS, b"")

    def _reply(self, unique, error, body):
        try:
            os.write(self.fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), error, unique) + body)
        except OSError:
            pass

    def close(self):
        """Ends the share: what still waits on it gets its error now, once nothing reads it."""
        os.write(self.stop_writing, b"x")
        self.server.join()
        subprocess.run(["umount", "-l", self.mount_point], check=False)
        for fd in (self.fd, self.stop_reading, self.stop_writing):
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


BINARY = None


def main():
    global BINARY, PREFIX, HELPER
    args = sys.argv[1:]
    for option in ("--binary", "--prefix", "--helper"):
        at = args.index(option)
        value = os.path.abspath(args[at + 1])
        del args[at: at + 2]
        if option == "--binary":
            BINARY = value
        elif option == "--prefix":
            PREFIX = value
        else:
            HELPER = value
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
