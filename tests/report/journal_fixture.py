"""Real journal files for tarnweld-report: entries as the monitor writes them, in the journal's
export format, turned into a journal file by systemd-journal-remote."""

import calendar
import hashlib
import os
import struct
import subprocess
import time

REMOTE = "/lib/systemd/systemd-journal-remote"
# Each computer booted at this moment, so that its monotonic clock is the time since.
BOOTED = calendar.timegm(time.strptime("2026-01-01 00:00:00", "%Y-%m-%d %H:%M:%S"))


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
