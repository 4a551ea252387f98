"""A network share whose server never answers a size query: the refreshes go on, and the program
still ends within a second of being asked. The share is a FUSE file system served here, which
answers the kernel's handshake and then keeps every size query waiting."""

import ctypes
import os
import subprocess
import tempfile
import threading
import unittest

from fuse_mount import (ATTR_OUT, ENOSYS, FUSE_FORGET, FUSE_GETATTR, FUSE_INIT, FUSE_INTERRUPT,
                        FUSE_LOOKUP, FUSE_STATFS, STATFS_OUT, FuseMount)
from hostile import (PATIENCE, Program, WatchedProcesses, ends_within, main, mounts_of_its_own,
                     requires_root, unique_name, wait_until)


class SilentServer:
    """Serves a FUSE mount that answers everything but the size queries, which it keeps. By
    default an sshfs share by its type, so the system takes it for a network drive."""

    def __init__(self, mount_point, source="tarnweld@server.invalid:/share", kind="fuse.sshfs",
                 extra_options=""):
        self.mount = FuseMount(mount_point, source, kind, extra_options)
        self.size_queries = threading.Event()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while request := self.mount.read():
            opcode, unique, _, body = request
            if opcode == FUSE_STATFS:
                self.size_queries.set()
            elif opcode == FUSE_INIT:
                self.mount.reply_init(unique, body)
            else:
                self.mount.reply(unique, -ENOSYS)

    def close(self):
        self.mount.close()


@requires_root
@unittest.skipUnless(os.path.exists("/dev/fuse"), "needs /dev/fuse")
class SilentShare(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        mounts_of_its_own()

    def test_refreshes_go_on_and_the_program_ends_within_a_second(self):
        with tempfile.TemporaryDirectory() as mount_point, tempfile.TemporaryFile() as log:
            server = SilentServer(mount_point)
            try:
                with WatchedProcesses(unique_name("twsh")) as watched, Program(
                        ["2000", watched.name], stdout=log) as program:
                    self.assertTrue(server.size_queries.wait(PATIENCE), program.errors())
                    # The refreshes come although the share's size is never told.
                    self.assertTrue(wait_until(lambda: os.fstat(log.fileno()).st_size > 0))
                    status, seconds = program.end()
                    self.assertEqual(status, 0, program.errors())
                    self.assertLess(seconds, ends_within(1.0))
            finally:
                server.close()


class LookupKeeper:
    """Serves a FUSE mount that answers its sizes but keeps every lookup of a name, under a
    source that leads into the mount itself: an unprivileged user may choose both (fsname= of
    fusermount3). Stat-ing the source, as the drive's label is looked for, waits for ever."""

    def __init__(self, mount_point):
        self.mount = FuseMount(mount_point, f"/dev/..{mount_point}/f", "fuse.keeper")
        self.lookups = threading.Event()
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while request := self.mount.read():
            opcode, unique, _, body = request
            if opcode == FUSE_INIT:
                self.mount.reply_init(unique, body)
            elif opcode == FUSE_GETATTR:
                self.mount.reply(unique, 0, ATTR_OUT.pack(0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0,
                                                          0o40755, 2, 0, 0, 0, 4096, 0))
            elif opcode == FUSE_STATFS:
                self.mount.reply(unique, 0, STATFS_OUT.pack(1000, 500, 500, 100, 50, 4096, 255,
                                                            4096, 0))
            elif opcode == FUSE_LOOKUP:
                self.lookups.set()
            elif opcode not in (FUSE_FORGET, FUSE_INTERRUPT):
                self.mount.reply(unique, -ENOSYS)

    def close(self):
        self.mount.close()


@requires_root
@unittest.skipUnless(os.path.exists("/dev/fuse"), "needs /dev/fuse")
class KeptLookup(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        mounts_of_its_own()

    def test_a_source_whose_lookup_never_ends_holds_neither_the_log_nor_the_end(self):
        with tempfile.TemporaryDirectory() as mount_point, tempfile.TemporaryFile() as log:
            server = LookupKeeper(mount_point)
            try:
                with WatchedProcesses(unique_name("twlk")) as watched, Program(
                        ["2000", watched.name], stdout=log) as program:
                    self.assertTrue(server.lookups.wait(PATIENCE), program.errors())
                    # The refreshes go on after the lookup was asked: a start, then a stop.
                    self.assertTrue(wait_until(lambda: log_lines(log) == 1), program.errors())
                    watched.stop()
                    self.assertTrue(wait_until(lambda: log_lines(log) == 2), program.errors())
                    status, seconds = program.end()
                    self.assertEqual(status, 0, program.errors())
                    self.assertLess(seconds, ends_within(1.0))
            finally:
                server.close()


def log_lines(log):
    return os.pread(log.fileno(), 1 << 16, 0).count(b"\n")


class LoopDevice:
    """A loop device over a small image file of its own."""

    def __init__(self, directory):
        image = os.path.join(directory, "image")
        with open(image, "wb") as file:
            file.truncate(1 << 20)
        attached = subprocess.run(["losetup", "--find", "--show", image], capture_output=True,
                                  text=True)
        if attached.returncode != 0:
            raise unittest.SkipTest(f"no loop device: {attached.stderr.strip()}")
        self.path = attached.stdout.strip()

    def close(self):
        subprocess.run(["losetup", "--detach", self.path], check=False)


@requires_root
@unittest.skipUnless(os.path.exists("/dev/fuse"), "needs /dev/fuse")
class SilentLocalDrive(unittest.TestCase):
    """A local disk served by a program, as ntfs-3g or exfat serve a USB disk: it counts as a
    fixed drive, and its program can hang as a server can."""

    def test_a_fuseblk_drive_that_never_answers_holds_neither_the_refreshes_nor_the_end(self):
        with tempfile.TemporaryDirectory() as directory, tempfile.TemporaryFile() as log:
            mount_point = os.path.join(directory, "drive")
            os.mkdir(mount_point)
            loop = LoopDevice(directory)
            try:
                server = SilentServer(mount_point, loop.path, "fuseblk", ",blksize=4096")
                try:
                    with WatchedProcesses(unique_name("twfb")) as watched, Program(
                            ["2000", watched.name], stdout=log) as program:
                        self.assertTrue(server.size_queries.wait(15), program.errors())
                        # The start line comes although the drive's size is never told.
                        self.assertTrue(wait_until(lambda: os.fstat(log.fileno()).st_size > 0,
                                                   15), program.errors())
                        status, seconds = program.end()
                        self.assertEqual(status, 0, program.errors())
                        self.assertLess(seconds, ends_within(1.0))
                finally:
                    server.close()
            finally:
                loop.close()


def keep_mounts_private():
    """Makes the mounts of this test its own and its children's, before any thread runs, so that
    tests of the real mount table running beside it do not see them."""
    if os.geteuid() != 0:
        return
    libc = ctypes.CDLL(None, use_errno=True)
    CLONE_NEWNS, MS_REC, MS_PRIVATE = 0x20000, 0x4000, 0x40000
    if libc.unshare(CLONE_NEWNS) == 0:
        libc.mount(None, b"/", None, MS_REC | MS_PRIVATE, None)


if __name__ == "__main__":
    keep_mounts_private()
    main()
