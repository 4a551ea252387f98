"""Real journal files for tarnweld-report: entries as the monitor writes them, in the journal's
export format, turned into a journal file by systemd-journal-remote."""

import calendar
import hashlib
import os
import struct
import subprocess
import sys
import time
import unittest

REMOTE = "/lib/systemd/systemd-journal-remote"
# Each computer booted at this moment, so that its monotonic clock is the time since.
BOOTED = calendar.timegm(time.strptime("2026-01-01 00:00:00", "%Y-%m-%d %H:%M:%S"))


# The journal's trusted fields of an entry that the installed monitor sent.
SENDER = {"_TRANSPORT": "journal", "_EXE": "/usr/bin/tarnweld", "_UID": 1000, "_COMM": "tarnweld"}


def seconds(text):
    """'2026-03-01 10:00:00' (UTC) as seconds since the epoch."""
    return calendar.timegm(time.strptime(text, "%Y-%m-%d %H:%M:%S"))


def boot_id(computer):
    return hashlib.md5(computer.encode()).hexdigest()


def field(name, value):
    """A field in the export format's binary form, which takes any bytes."""
    data = value if isinstance(value, bytes) else str(value).encode()
    return name.encode() + b"\n" + struct.pack("<Q", len(data)) + data + b"\n"


def entry(when, event, computer, program, pid, run=None, micros=0, fields=None, drop=()):
    """One entry of the monitor; fields overrides or adds fields, drop leaves some out."""
    at = (when if isinstance(when, int) else seconds(when)) * 1000000 + micros
    values = {
        "TARNWELD_EVENT": event,
        "TARNWELD_PROGRAM": program,
        "TARNWELD_PID": pid,
        "TARNWELD_COMPUTER": computer,
    }
    if event == "stop":
        values["TARNWELD_RUN_SECONDS"] = run
    else:
        values["TARNWELD_IDLE_SECONDS"] = 0
    values.update(fields or {})
    text = "__REALTIME_TIMESTAMP=%d\n__MONOTONIC_TIMESTAMP=%d\n_BOOT_ID=%s\n" % (
        at, at - BOOTED * 1000000, boot_id(computer))
    body = field("MESSAGE", "%s %s (%s)" % (event, program, pid)) + field(
        "SYSLOG_IDENTIFIER", "tarnweld")
    # What the journal itself records of the sender, which the sender cannot set.
    for name, value in SENDER.items():
        if name not in values and name not in drop:
            body += field(name, value)
    for name, value in values.items():
        if name not in drop:
            body += field(name, value)
    return text.encode() + body + b"\n"


def write_journal(path, entries):
    """Writes the entries (bytes of export format) to the journal file path (ending in
    .journal) through systemd-journal-remote."""
    if os.path.exists(path):
        os.remove(path)
    subprocess.run([REMOTE, "--output=" + path, "--compress=no", "--seal=no", "-"],
                   input=b"".join(entries), check=True, stderr=subprocess.DEVNULL)


class Monitor:
    """One run of the monitor as the event model has it: every entry carries its computer, its
    run's id, the boot and the event's own time; start, stop and unwatched entries the
    process's own start, in microseconds. Entries are (journal time, bytes), so that a test
    can deliver one late."""

    def __init__(self, name, computer, booted, boot="A", uid=1000):
        self.id = hashlib.md5(name.encode()).hexdigest()
        self.computer = computer
        self.boot = hashlib.md5((computer + boot).encode()).hexdigest()
        self.booted = seconds(booted)
        self.uid = uid
        self.entries = []

    def entry(self, when, event, fields, late=0):
        at = seconds(when) if isinstance(when, str) else when
        received = (at + late) * 1000000
        text = "__REALTIME_TIMESTAMP=%d\n__MONOTONIC_TIMESTAMP=%d\n_BOOT_ID=%s\n" % (
            received, received - self.booted * 1000000, self.boot)
        values = {"MESSAGE": "%s %s" % (event, self.computer), "SYSLOG_IDENTIFIER": "tarnweld",
                  "TARNWELD_EVENT": event, "TARNWELD_COMPUTER": self.computer,
                  "TARNWELD_MONITOR": self.id, "TARNWELD_TIME": at, "TARNWELD_BOOT": self.boot}
        values.update(SENDER)
        values["_UID"] = self.uid
        body = b""
        for name, value in list(values.items()) + list(fields):
            body += field(name, value)
        self.entries.append((received, text.encode() + body + b"\n"))
        return self

    def watch(self, when, names, interval=2000, until=None):
        """The watch entry, and a checkpoint every 15 minutes after it up to until."""
        self.entry(when, "watch", [("TARNWELD_INTERVAL_MS", interval),
                                   ("TARNWELD_VERSION", "1.0.0")] +
                   [("TARNWELD_WATCHED", n) for n in names])
        if until:
            for at in range(seconds(when) + 900, seconds(until) + 1, 900):
                self.entry(at, "checkpoint", [])
        return self

    @staticmethod
    def instance(program, pid, started):
        return [("TARNWELD_PROGRAM", program), ("TARNWELD_PID", pid),
                ("TARNWELD_PROCESS_START", seconds(started) * 1000000 + 250000)]

    def start(self, when, program, pid, started, user, uid, late=0, extra=()):
        return self.entry(when, "start", self.instance(program, pid, started) + [
            ("TARNWELD_IDLE_SECONDS", 0), ("TARNWELD_UID", uid), ("TARNWELD_USER", user)] +
            list(extra), late)

    def stop(self, when, program, pid, started, run):
        return self.entry(when, "stop", self.instance(program, pid, started) +
                          [("TARNWELD_RUN_SECONDS", run)])

    def unwatched(self, when, program, pid, started, run):
        return self.entry(when, "unwatched", self.instance(program, pid, started) +
                          [("TARNWELD_RUN_SECONDS", run)])

    def end(self, when):
        return self.entry(when, "end", [])


def write_monitors(path, monitors, others=()):
    """The entries of every monitor (and other entries, as (journal time, bytes)) in the order
    the journal took them in, written as one journal file."""
    entries = [e for m in monitors for e in m.entries] + list(others)
    entries.sort(key=lambda e: e[0])
    write_journal(path, [e[1] for e in entries])


def main(module, missing=None):
    """Runs a test script's tests against the report that --binary names (module.BINARY);
    skipped (status 77) without systemd-journal-remote, or where missing names what else the
    script needs and cannot find."""
    args = sys.argv[1:]
    if "--binary" in args:
        at = args.index("--binary")
        module.BINARY = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    if not os.access(REMOTE, os.X_OK):
        print("SKIP: no %s (Debian package systemd-journal-remote)" % REMOTE)
        sys.exit(77)
    if missing:
        print("SKIP: no %s" % missing)
        sys.exit(77)
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)
