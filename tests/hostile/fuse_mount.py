"""A FUSE file system mounted by hand, its requests read and answered by the test itself: the
tests serve file systems that stop answering, which no FUSE library would serve."""

import ctypes
import os
import struct
import subprocess
import unittest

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


class FuseMount:
    """The mount of one FUSE connection on a folder; a test that cannot mount it is skipped."""

    def __init__(self, mount_point, source, kind, extra_options=""):
        self.fd = os.open("/dev/fuse", os.O_RDWR)
        libc = ctypes.CDLL(None, use_errno=True)
        options = f"fd={self.fd},rootmode=40000,user_id=0,group_id=0{extra_options}".encode()
        if libc.mount(source.encode(), mount_point.encode(), kind.encode(), 0, options) != 0:
            os.close(self.fd)
            raise unittest.SkipTest(f"cannot mount FUSE: {os.strerror(ctypes.get_errno())}")
        self.mount_point = mount_point

    def read(self):
        """The next request as (opcode, unique, the caller's thread, the request), or None once
        the connection is gone."""
        try:
            request = os.read(self.fd, 1 << 20)
        except OSError:
            return None
        _, opcode, unique, _, _, _, thread, *_ = IN_HEADER.unpack_from(request)
        return opcode, unique, thread, request

    def reply(self, unique, error=0, body=b""):
        try:
            os.write(self.fd, OUT_HEADER.pack(OUT_HEADER.size + len(body), error, unique) + body)
        except OSError:
            pass

    def reply_init(self, unique, request):
        """The handshake: protocol 7.31, with the read-ahead the kernel offers."""
        _, _, readahead = struct.unpack_from("<III", request, IN_HEADER.size)
        self.reply(unique, 0, INIT_OUT.pack(7, 31, readahead, 0, 16, 12, 4096, 1, 1, 0, 0))

    def close(self):
        """Unmounts; what still waits on the file system gets its error once the connection
        closes, which is now."""
        subprocess.run(["umount", "-l", self.mount_point], check=False)
        os.close(self.fd)
