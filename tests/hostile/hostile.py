"""What the hostile checks share: the program under test, watched processes with names of their
own, and waiting for what the program shows rather than for a fixed time: it runs at the idle
class, so on a busy machine it starts late and runs late."""

import ctypes
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest
import uuid

BINARY = None  # set by main() from --binary
SANITIZED = False  # set by main() from --sanitized: the build runs under the sanitizers

# How long to wait for what the program shows: at the idle class, on a machine whose cores are
# all busy, it may get a processor only now and then. A test that passes returns at once.
PATIENCE = 120.0


def main():
    global BINARY, SANITIZED
    args = sys.argv[1:]
    if "--binary" in args:
        at = args.index("--binary")
        BINARY = os.path.abspath(args[at + 1])
        del args[at : at + 2]
    if "--sanitized" in args:
        args.remove("--sanitized")
        SANITIZED = True
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


def ends_within(seconds):
    """How long ending may take: what the program promises, with room for a machine that is
    busy, and much more under the sanitizers, which check every allocation as it ends."""
    return seconds * (10 if SANITIZED else 2)


def wait_until(condition, timeout=PATIENCE, step=0.05):
    """True once condition() holds, False when the timeout passed first."""
    deadline = time.monotonic() + timeout
    while time.monotonic() < deadline:
        if condition():
            return True
        time.sleep(step)
    return condition()


def unique_name(prefix):
    """A process name no other run will use, within the 15 characters the kernel keeps."""
    return (prefix + uuid.uuid4().hex)[:15]


class WatchedProcesses:
    """Copies of sleep(1) under a name of their own, so that the test knows every instance."""

    def __init__(self, name, count=1):
        self.name = name
        self.dir = tempfile.mkdtemp(prefix="tarnweld-hostile-")
        self.path = os.path.join(self.dir, name)
        shutil.copy(shutil.which("sleep"), self.path)
        self.children = [subprocess.Popen([self.path, "600"]) for _ in range(count)]

    def pids(self):
        return [child.pid for child in self.children]

    def stop(self):
        for child in self.children:
            child.kill()
            child.wait()
        self.children = []

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        self.stop()
        shutil.rmtree(self.dir, ignore_errors=True)


class Program:
    """The program running with the given arguments, environment and standard streams."""

    def __init__(self, arguments, ui="stream", env=None, stdin=subprocess.DEVNULL,
                 stdout=subprocess.DEVNULL, preexec_fn=None, start_new_session=False,
                 pass_fds=()):
        self.stderr = tempfile.TemporaryFile()
        environment = dict(os.environ)
        environment.pop("TARNWELD_UI", None)
        if ui is not None:
            environment["TARNWELD_UI"] = ui
        environment.update(env or {})
        for name, value in list(environment.items()):
            if value is None:
                del environment[name]
        self.process = subprocess.Popen(
            [BINARY] + list(arguments), env=environment, stdin=stdin, stdout=stdout,
            stderr=self.stderr, preexec_fn=preexec_fn, start_new_session=start_new_session,
            pass_fds=pass_fds)

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")

    def running(self):
        return self.process.poll() is None

    def handles(self, signals=(signal.SIGINT, signal.SIGTERM, signal.SIGHUP)):
        """Whether the program has set its handlers of these signals (SigCgt of its status)."""
        try:
            with open(f"/proc/{self.process.pid}/status", encoding="ascii") as status:
                caught = next(int(line.split()[1], 16) for line in status
                              if line.startswith("SigCgt:"))
        except (OSError, StopIteration):
            return False
        return all(caught >> (number - 1) & 1 for number in signals)

    def wakeups(self):
        """How often the main thread has slept and woken: once a refresh, when the program has
        nothing else to do."""
        pid = self.process.pid
        try:
            with open(f"/proc/{pid}/task/{pid}/status", encoding="ascii") as status:
                return next(int(line.split()[1]) for line in status
                            if line.startswith("voluntary_ctxt_switches:"))
        except (OSError, StopIteration):
            return 0

    def wait_for_handlers(self):
        """Waits until a stop signal is the program's to handle; sent earlier, it would end the
        program as the system ends any that has no handler."""
        if not wait_until(lambda: self.handles() or not self.running()):
            raise AssertionError(f"no signal handlers within {PATIENCE} s\n{self.errors()}")

    def waited_for_processor(self):
        """Seconds the main thread has spent ready to run but waiting for a processor."""
        try:
            with open(f"/proc/{self.process.pid}/schedstat", encoding="ascii") as schedstat:
                return int(schedstat.read().split()[1]) / 1e9
        except (OSError, IndexError, ValueError):
            return 0.0

    def end(self, how=signal.SIGTERM, timeout=PATIENCE, handled=True):
        """Sends the signal, once the program handles it unless handled is False, and returns
        the exit status and the seconds it took to end. Those leave out the time its main thread
        waited for a processor: at the idle class on a busy machine, that is the machine's time,
        not the program's."""
        if handled:
            self.wait_for_handlers()
        if not self.running():
            return self.process.returncode, 0.0
        waited = self.waited_for_processor()
        started = time.monotonic()
        self.process.send_signal(how)
        # Ended but not yet reaped, so that its scheduling figures can still be read.
        while os.waitid(os.P_PID, self.process.pid, os.WEXITED | os.WNOWAIT | os.WNOHANG) is None:
            if time.monotonic() - started > timeout:
                self.process.kill()
                self.process.wait()
                raise AssertionError(f"still running {timeout} s after {how!r}")
            time.sleep(0.01)
        seconds = time.monotonic() - started - (self.waited_for_processor() - waited)
        return self.process.wait(), seconds

    def __enter__(self):
        return self

    def __exit__(self, *exc):
        if self.running():
            self.process.kill()
            self.process.wait()
        self.stderr.close()


def requires_root(test):
    return unittest.skipUnless(os.geteuid() == 0, "needs root for mounts")(test)


CLONE_NEWNS = 0x00020000
MS_REC = 0x4000
MS_PRIVATE = 1 << 18
MNT_DETACH = 2


def mounts_of_its_own():
    """Moves this process into a mount namespace of its own without the drives that other work
    on the machine has mounted (disks, FUSE and network file systems, some of them stuck), so
    that the first drive it mounts is the program's D:, and nothing it mounts is seen outside.
    Call it while the process has a single thread; a test that cannot have it is skipped."""
    libc = ctypes.CDLL(None, use_errno=True)
    if libc.unshare(CLONE_NEWNS) != 0:
        raise unittest.SkipTest(f"no mount namespace: {os.strerror(ctypes.get_errno())}")
    if libc.mount(b"none", b"/", None, MS_REC | MS_PRIVATE, None) != 0:
        raise unittest.SkipTest(f"no private mounts: {os.strerror(ctypes.get_errno())}")
    with open("/proc/self/mountinfo", encoding="utf-8", errors="surrogateescape") as table:
        mounts = [line.split() for line in table]
    for fields in reversed(mounts):
        point = fields[4]
        kind, source = fields[fields.index("-") + 1 : fields.index("-") + 3]
        if point != "/" and (source.startswith("/dev/") or kind.startswith("fuse") or
                             kind in ("nfs", "nfs4", "cifs", "smb3")):
            # Octal escapes of the table: a blank is \040.
            path = point.encode("utf-8", "surrogateescape").decode("unicode_escape")
            libc.umount2(path.encode("latin-1"), MNT_DETACH)
