"""The program in namespaces of its own making: as process 1 of a pid namespace, the entry point
of a container, and under a /proc of another pid namespace, which has no /proc/self."""

import os
import shutil
import signal
import subprocess
import tempfile
import unittest

import hostile
from hostile import ends_within, main, requires_root, wait_until


def children_of(pid):
    children = []
    for entry in os.listdir("/proc"):
        if not entry.isdigit():
            continue
        try:
            # A process's name may be any bytes, cut inside a character too.
            with open(f"/proc/{entry}/status", errors="replace") as status:
                fields = dict(line.split(":\t", 1) for line in status if ":\t" in line)
        except OSError:
            continue
        if int(fields.get("PPid", "0")) == pid:
            children.append(int(entry))
    return children


def stat_of(pid):
    try:
        with open(f"/proc/{pid}/stat", errors="replace") as stat:
            return stat.read()
    except OSError:
        return None


def command_of(pid):
    try:
        with open(f"/proc/{pid}/comm", errors="replace") as comm:
            return comm.read().rstrip("\n")
    except OSError:
        return None


def handles_stop_signals(pid):
    """True once the program has set its handler of SIGTERM."""
    try:
        with open(f"/proc/{pid}/status", errors="replace") as status:
            for line in status:
                if line.startswith("SigCgt:"):
                    return int(line.split()[1], 16) & (1 << (signal.SIGTERM - 1)) != 0
    except OSError:
        pass
    return False


class Started:
    """A command that ends in the program, with the stream front-end and its errors kept."""

    def __init__(self, command):
        self.stderr = tempfile.TemporaryFile()
        environment = dict(os.environ, TARNWELD_UI="stream")
        self.process = subprocess.Popen(command, env=environment, stdin=subprocess.DEVNULL,
                                        stdout=subprocess.DEVNULL, stderr=self.stderr)

    def errors(self):
        self.stderr.seek(0)
        return self.stderr.read().decode("utf-8", "replace")

    def own_errors(self):
        """The program's lines, without the warnings of a sanitizer's run-time."""
        return "".join(line for line in self.errors().splitlines(keepends=True)
                       if not line.startswith("=="))

    def close(self):
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()
        self.stderr.close()


def unshare_can(*options):
    return subprocess.run(["unshare", *options, "true"], capture_output=True).returncode == 0


@requires_root
@unittest.skipUnless(shutil.which("unshare") and shutil.which("nsenter"), "needs util-linux")
class Namespaces(unittest.TestCase):
    # Orphans of the namespace become the program's children; unless it reaps them, they stay
    # zombies until the container ends.
    def test_as_process_1_it_reaps_the_orphans_it_adopts(self):
        if not unshare_can("-p", "-f", "--mount-proc"):
            self.skipTest("cannot make a pid namespace here")
        started = Started(["unshare", "-p", "-f", "--kill-child", "--mount-proc", hostile.BINARY,
                           "2000", "x"])
        try:
            self.assertTrue(wait_until(lambda: len(children_of(started.process.pid)) == 1))
            program = children_of(started.process.pid)[0]
            self.assertTrue(wait_until(lambda: handles_stop_signals(program)))
            # sh leaves its three children behind, and the namespace's process 1 adopts them.
            subprocess.run(["nsenter", "-t", str(program), "-p", "-m", "sh", "-c",
                            "sleep 5 & sleep 5 & sleep 5 &"], check=True)
            orphans = []

            def adopted():
                orphans[:] = [pid for pid in children_of(program) if command_of(pid) == "sleep"]
                return len(orphans) == 3

            self.assertTrue(wait_until(adopted), orphans)
            self.assertTrue(wait_until(lambda: not any(os.path.exists(f"/proc/{pid}")
                                                       for pid in orphans)),
                            [stat_of(pid) for pid in orphans])
            os.kill(program, signal.SIGTERM)
            self.assertEqual(started.process.wait(ends_within(1.0) + 10), 0, started.errors())
        finally:
            started.close()

    # As after `nsenter -m` into a container: /proc lists the processes of another pid
    # namespace, and the mount table of /proc/self is not there to be read.
    def test_without_proc_self_the_drive_line_is_said_to_be_unreadable(self):
        if not unshare_can("-m", "-p", "-f"):
            self.skipTest("cannot make mount and pid namespaces here")
        with tempfile.TemporaryDirectory() as directory:
            other = os.path.join(directory, "proc")
            keeper = os.path.join(directory, "keeper")
            os.mkdir(other)
            script = f"""
                unshare -p -f --kill-child sh -c 'mount -t proc proc {other}; exec sleep 600' &
                echo $! > {keeper}
                while [ ! -e {other}/1 ]; do sleep 0.05; done
                mount --bind {other} /proc
                exec {hostile.BINARY} 2000
            """
            started = Started(["unshare", "-m", "--propagation", "private", "sh", "-c", script])
            try:
                self.assertTrue(wait_until(lambda: "drive list" in started.errors()),
                                started.errors())
                started.process.send_signal(signal.SIGTERM)
                status = started.process.wait(ends_within(1.0) + 10)
                # LeakSanitizer fails without /proc/self (its options are read from there too).
                if not hostile.SANITIZED:
                    self.assertEqual(status, 0, started.errors())
                self.assertEqual(started.own_errors(), "tarnweld: the drive list cannot be read; "
                                                       "until it can, the drive line is not updated\n")
            finally:
                started.close()
                with open(keeper) as kept:
                    os.kill(int(kept.read()), signal.SIGKILL)


if __name__ == "__main__":
    main()
