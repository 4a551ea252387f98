"""A network share whose server never answers a size query: the refreshes go on, and the program
still ends within a second of being asked. The share is a FUSE file system served here, which
answers the kernel's handshake and then keeps every size query waiting."""

import ctypes
import os
import struct
import tempfile
import threading
import unittest

from hostile import (PATIENCE, Program, WatchedProcesses, ends_within, main, mounts_of_its_own,
                     requires_root, unique_name, wait_until)

FUSE_INIT = 26
FUSE_STATFS = 17
ENOSYS = 38
IN_HEADER = struct.Struct("<IIQQIIIHH")  # len, opcode, unique, nodeid, uid, gid, pid, extlen, pad
OUT_HEADER = struct.Struct("<IiQ")  # len, error, unique
INIT_OUT = struct.Struct("<IIIIHHIIHHI28x")  # protocol 7.31


class SilentServer:
    """Serves a FUSE mount that answers everything but the size queries, which it keeps."""

    def __init__(self, mount_point):
        self.fd = os.open("/dev/fuse", os.O_RDWR)
        self.size_queries = threading.Event()
        libc = ctypes.CDLL(None, use_errno=True)
        options = f"fd={self.fd},rootmode=40000,user_id=0,group_id=0".encode()
        # An sshfs share by its type, so the system takes it for a network drive.
        if libc.mount(b"tarnweld@server.invalid:/share", mount_point.encode(), b"fuse.sshfs", 0,
                      options) != 0:
            os.close(self.fd)
            raise unittest.SkipTest(f"cannot mount FUSE: {os.strerror(ctypes.get_errno())}")
        self.mount_point = mount_point
        threading.Thread(target=self._serve, daemon=True).start()

    def _serve(self):
        while True:
            try:
                request = os.read(self.fd, 1 << 20)
            except OSError:
                return
            length, opcode, unique, *_ = IN_HEADER.unpack_from(request)
            if opcode == FUSE_STATFS:
                self.size_queries.set()
            elif opcode == FUSE_INIT:
                major, minor, readahead = struct.unpack_from("<III", request, IN_HEADER.size)
                body = INIT_OUT.pack(7, 31, readahead, 0, 16, 12, 4096, 1, 1, 0, 0)
                self._reply(unique, 0, body)
            else:
                self._reply(unique, -ENOSYS, b"")

    def _reply(self, unique, error, body):
        try:
            os.write(self.fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), error, unique) + body)
        except OSError:
            pass

    def close(self):
        os.system(f"umount -l {self.mount_point}")
        os.close(self.fd)  # what still waits on the share gets its error now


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


if __name__ == "__main__":
    main()
