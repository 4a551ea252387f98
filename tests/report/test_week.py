"""tarnweld-report on a week of the monitor's own entries (its watch, checkpoints, ends and
instances known by boot and process start), against answers worked out by hand. Times are UTC;
the week runs from Monday 2026-03-02 to Monday 2026-03-09, and the report runs, through
faketime, at 2026-03-09 00:05:00, while the server's monitor still watches."""

import json
import os
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journal_fixture as jf  # noqa: E402
from journal_fixture import Monitor  # noqa: E402

BINARY = None  # set by main() from --binary
NOW = "2026-03-09 00:05:00"
WEEK = ["--since", "2026-03-02", "--until", "2026-03-09"]


def week():
    """The monitors of the week; each case is told where it happens."""
    monitors = []

    def monitor(*arguments, **named):
        monitors.append(Monitor(*arguments, **named))
        return monitors[-1]

    # Monday, WS1: the monitor is ended (SIGTERM) while the editor runs.
    m = monitor("m1", "WS1", "2026-03-02 07:00:00")
    m.watch("2026-03-02 08:00:00", ["editor", "browser", "cad"], until="2026-03-02 08:59:59")
    m.start("2026-03-02 08:10:00", "editor", 100, "2026-03-02 08:09:58", "alice", 1000)
    m.unwatched("2026-03-02 09:00:00", "editor", 100, "2026-03-02 08:09:58", 2990)
    m.end("2026-03-02 09:00:00")
    # Monday, WS2: the monitor is killed (SIGKILL) at 10:05, its last checkpoint at 10:00, and
    # started again at 10:30 after the browser ended.
    m = monitor("m2", "WS2", "2026-03-02 07:00:00", uid=1002)
    m.watch("2026-03-02 08:00:00", ["editor", "browser", "cad"], until="2026-03-02 10:04:59")
    m.start("2026-03-02 09:00:00", "browser", 200, "2026-03-02 08:59:59", "carol", 1002)
    m = monitor("m3", "WS2", "2026-03-02 07:00:00", uid=1002)
    m.watch("2026-03-02 10:30:00", ["editor", "browser", "cad"], until="2026-03-02 17:59:59")
    m.end("2026-03-02 18:00:00")
    # Tuesday, WS1: two monitors (alice's and bob's) see alice's editor.
    for name, uid, watched, started, stopped, run in (
            ("m4", 1000, "09:00:00", "10:00:00", "11:00:02", 3600),
            ("m5", 1001, "09:30:00", "10:00:01", "11:00:01", 3598)):
        m = monitor(name, "WS1", "2026-03-03 07:00:00", uid=uid)
        m.watch("2026-03-03 " + watched, ["editor"], until="2026-03-03 11:59:59")
        m.start("2026-03-03 " + started, "editor", 300, "2026-03-03 09:59:59", "alice", 1000)
        m.stop("2026-03-03 " + stopped, "editor", 300, "2026-03-03 09:59:59", run)
        m.end("2026-03-03 12:00:00")
    # Wednesday, WS1: the monitor ends and is started again while cad runs on.
    m = monitor("m6", "WS1", "2026-03-04 07:00:00")
    m.watch("2026-03-04 08:00:00", ["cad"], until="2026-03-04 11:59:59")
    m.start("2026-03-04 08:30:00", "cad", 400, "2026-03-04 08:29:59", "alice", 1000)
    m.unwatched("2026-03-04 12:00:00", "cad", 400, "2026-03-04 08:29:59", 12598)
    m.end("2026-03-04 12:00:00")
    m = monitor("m7", "WS1", "2026-03-04 07:00:00")
    m.watch("2026-03-04 12:05:00", ["cad"], until="2026-03-04 17:59:59")
    m.start("2026-03-04 12:05:00", "cad", 400, "2026-03-04 08:29:59", "alice", 1000)
    m.stop("2026-03-04 15:00:00", "cad", 400, "2026-03-04 08:29:59", 10498)
    m.end("2026-03-04 18:00:00")
    # Thursday, WS2: two users' browsers; alice's start reaches the journal 16 s late.
    m = monitor("m10", "WS2", "2026-03-05 07:00:00")
    m.watch("2026-03-05 09:00:00", ["browser", "cad"], until="2026-03-05 13:59:59")
    m.start("2026-03-05 10:00:00", "browser", 600, "2026-03-05 09:59:59", "alice", 1000, late=16)
    m.start("2026-03-05 11:00:00", "browser", 601, "2026-03-05 10:59:59", "bob", 1001)
    m.stop("2026-03-05 12:00:02", "browser", 600, "2026-03-05 09:59:59", 7200)
    m.stop("2026-03-05 13:00:02", "browser", 601, "2026-03-05 10:59:59", 7200)
    m.end("2026-03-05 14:00:00")
    # Thursday, WS1: alice's browser while hers on WS2 still runs.
    m = monitor("m11", "WS1", "2026-03-05 07:00:00")
    m.watch("2026-03-05 11:00:00", ["browser"], until="2026-03-05 12:59:59")
    m.start("2026-03-05 11:30:00", "browser", 700, "2026-03-05 11:29:59", "alice", 1000)
    m.stop("2026-03-05 12:30:02", "browser", 700, "2026-03-05 11:29:59", 3600)
    m.end("2026-03-05 13:00:00")
    # Thursday, WS3: the server's daemon, power lost at 11:50 (last checkpoint 11:45); the
    # next boot gives the daemon the same pid.
    m = monitor("m8", "WS3", "2026-03-05 07:59:00", uid=0)
    m.watch("2026-03-05 08:00:00", ["daemon"], until="2026-03-05 11:50:00")
    m.start("2026-03-05 08:00:02", "daemon", 500, "2026-03-05 08:00:00", "root", 0)
    m = monitor("m9", "WS3", "2026-03-05 12:55:00", boot="B", uid=0)
    m.watch("2026-03-05 13:00:00", ["daemon"], until=NOW)
    m.start("2026-03-05 13:00:02", "daemon", 500, "2026-03-05 12:59:58", "root", 0)
    m.stop("2026-03-05 14:00:04", "daemon", 500, "2026-03-05 12:59:58", 3600)
    # Sunday, WS3: a daemon still running when the report is made.
    m.start("2026-03-08 20:00:00", "daemon", 501, "2026-03-08 19:59:59", "root", 0)
    # Friday, WS1: one browser run of nine processes over 12 s; an editor whose stop says it
    # ran longer than since its start; an entry that gives its pid twice.
    m = monitor("m12", "WS1", "2026-03-06 07:00:00")
    m.watch("2026-03-06 09:00:00", ["chromium", "editor", "cad"], until="2026-03-06 10:59:59")
    for pid, started, run in [(801, "10:00:00", 12)] + [(p, "10:00:00", 10) for p in range(802, 806)] \
            + [(p, "10:00:02", 8) for p in range(806, 810)]:
        m.start("2026-03-06 " + started, "chromium", pid, "2026-03-06 " + started, "alice", 1000)
        m.stop(jf.seconds("2026-03-06 " + started) + run + 2, "chromium", pid,
               "2026-03-06 " + started, run)
    m.start("2026-03-06 09:10:00", "editor", 850, "2026-03-06 09:09:59", "alice", 1000)
    m.stop("2026-03-06 09:20:00", "editor", 850, "2026-03-06 09:09:59", 7200)
    m.start("2026-03-06 09:30:00", "editor", 851, "2026-03-06 09:29:59", "alice", 1000,
            extra=[("TARNWELD_PID", 852)])
    m.end("2026-03-06 11:00:00")
    # Friday, WS1: a stop that any user could write with logger.
    forged = jf.entry("2026-03-06 10:30:00", "stop", "WS1", "firefox-esr", 4242, 4000000,
                      fields={"_EXE": "/usr/bin/logger", "_UID": 1001, "_COMM": "logger"})
    return monitors, [(jf.seconds("2026-03-06 10:30:00") * 1000000, forged)]


def z(text):
    """'03-02 08:10:00' as the report writes it."""
    return "2026-%sT%sZ" % tuple(text.split(" "))


def figures(sessions, run, in_use, longest, first, last, peak, peak_at, computers, computers_at,
            users, users_at, open_=0):
    return {"sessions": sessions, "openSessions": open_, "runSeconds": run,
            "inUseSeconds": in_use, "longestSeconds": longest, "firstStart": z(first),
            "lastStop": last and z(last), "peakInstances": peak, "peakReached": z(peak_at),
            "peakComputers": computers, "peakComputersReached": z(computers_at),
            "peakUsers": users, "peakUsersReached": z(users_at)}


BY_COMPUTER_PROGRAM = [
    ("WS1", "browser", figures(1, 3600, 3600, 3600, "03-05 11:30:00", "03-05 12:30:00",
                               1, "03-05 11:30:00", 1, "03-05 11:30:00", 1, "03-05 11:30:00")),
    ("WS1", "cad", figures(1, 23398, 23398, 23398, "03-04 08:30:00", "03-04 14:59:58",
                           1, "03-04 08:30:00", 1, "03-04 08:30:00", 1, "03-04 08:30:00")),
    ("WS1", "chromium", figures(9, 84, 12, 12, "03-06 10:00:00", "03-06 10:00:12",
                                9, "03-06 10:00:02", 1, "03-06 10:00:00", 1, "03-06 10:00:00")),
    ("WS1", "editor", figures(3, 7190, 7190, 3600, "03-02 08:10:00", "03-06 09:20:00",
                              1, "03-02 08:10:00", 1, "03-02 08:10:00", 1, "03-02 08:10:00")),
    ("WS2", "browser", figures(3, 18000, 14400, 7200, "03-02 09:00:00", "03-05 13:00:00",
                               2, "03-05 11:00:00", 1, "03-02 09:00:00", 2, "03-05 11:00:00")),
    ("WS3", "daemon", figures(3, 31498, 31498, 14400, "03-05 08:00:02", "03-05 14:00:02",
                              1, "03-05 08:00:02", 1, "03-05 08:00:02", 1, "03-05 08:00:02",
                              open_=1)),
]
TOTAL = figures(20, 83770, 80098, 23398, "03-02 08:10:00", "03-06 10:00:12", 9, "03-06 10:00:02",
                3, "03-05 11:30:00", 3, "03-05 11:00:00", open_=1)
BY_USER = [
    ("alice", figures(15, 41472, 41400, 23398, "03-02 08:10:00", "03-06 10:00:12",
                      9, "03-06 10:00:02", 2, "03-05 11:30:00", 1, "03-02 08:10:00")),
    ("bob", figures(1, 7200, 7200, 7200, "03-05 11:00:00", "03-05 13:00:00",
                    1, "03-05 11:00:00", 1, "03-05 11:00:00", 1, "03-05 11:00:00")),
    ("carol", figures(1, 3600, 3600, 3600, "03-02 09:00:00", "03-02 10:00:00",
                      1, "03-02 09:00:00", 1, "03-02 09:00:00", 1, "03-02 09:00:00")),
    ("root", figures(3, 31498, 31498, 14400, "03-05 08:00:02", "03-05 14:00:02",
                     1, "03-05 08:00:02", 1, "03-05 08:00:02", 1, "03-05 08:00:02", open_=1)),
]
# Each session: computer, program, pid, user, start, stop, end.
SESSIONS = [
    ("WS1", "editor", 100, "alice", "03-02 08:10:00", "03-02 08:59:50", "watching ended"),
    ("WS2", "browser", 200, "carol", "03-02 09:00:00", "03-02 10:00:00", "unknown end"),
    ("WS1", "editor", 300, "alice", "03-03 10:00:00", "03-03 11:00:00", "stop"),
    ("WS1", "cad", 400, "alice", "03-04 08:30:00", "03-04 14:59:58", "stop"),
    ("WS3", "daemon", 500, "root", "03-05 08:00:02", "03-05 11:45:00", "unknown end"),
    ("WS2", "browser", 600, "alice", "03-05 10:00:00", "03-05 12:00:00", "stop"),
    ("WS2", "browser", 601, "bob", "03-05 11:00:00", "03-05 13:00:00", "stop"),
    ("WS1", "browser", 700, "alice", "03-05 11:30:00", "03-05 12:30:00", "stop"),
    ("WS3", "daemon", 500, "root", "03-05 13:00:02", "03-05 14:00:02", "stop"),
    ("WS1", "editor", 850, "alice", "03-06 09:10:00", "03-06 09:20:00", "stop")] + [
    ("WS1", "chromium", p, "alice", "03-06 10:00:00", "03-06 10:00:1%d" % (2 if p == 801 else 0),
     "stop") for p in range(801, 806)] + [
    ("WS1", "chromium", p, "alice", "03-06 10:00:02", "03-06 10:00:10", "stop")
    for p in range(806, 810)] + [
    ("WS3", "daemon", 501, "root", "03-08 20:00:00", None, "open"),
]


class Week(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        cls.path = os.path.join(cls.folder, "week.journal")
        monitors, others = week()
        jf.write_monitors(cls.path, monitors, others)

    @classmethod
    def tearDownClass(cls):
        shutil.rmtree(cls.folder)

    def report(self, *arguments, now=NOW, check=True):
        command = [BINARY, "--file", self.path, "--json"] + list(arguments)
        if now:
            # Frozen: a report that takes a second on a busy machine, or under the sanitizers,
            # still runs at NOW.
            command = ["faketime", "-f", now] + command
        environment = dict(os.environ, TZ="UTC",
                           ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0")
        result = subprocess.run(command, capture_output=True, text=True, check=check,
                                env=environment)
        return json.loads(result.stdout), result

    def test_by_computer_and_program(self):
        document, result = self.report(*WEEK, "--by", "computer,program")
        self.assertEqual([(g["computer"], g["program"], {k: g[k] for k in TOTAL})
                          for g in document["groups"]], BY_COMPUTER_PROGRAM)
        self.assertEqual({k: document["total"][k] for k in TOTAL}, TOTAL)
        # The pid given twice, and the forged stop, each said with its reason.
        self.assertEqual(document["unusableEntries"], 1)
        self.assertEqual(document["untrusted"], {"sent by /usr/bin/logger": 1})
        self.assertIn("1 entries were left out: nothing shows that a monitor the report trusts"
                      " sent them (1 sent by /usr/bin/logger)", result.stderr)
        self.assertTrue(document["complete"])

    def test_by_user(self):
        document, _ = self.report(*WEEK, "--by", "user")
        self.assertEqual([(g["user"], {k: g[k] for k in TOTAL}) for g in document["groups"]],
                         BY_USER)
        self.assertEqual(document["total"]["inUseSeconds"], 83698)
        bob, _ = self.report(*WEEK, "--user", "BOB", "--by", "program")
        self.assertEqual([(g["program"], g["sessions"], g["runSeconds"]) for g in bob["groups"]],
                         [("browser", 1, 7200)])

    def test_sessions(self):
        document, _ = self.report(*WEEK, "--sessions")
        found = [(s["computer"], s["program"], s["pid"], s["user"], s["start"], s["stop"],
                  s["end"]) for s in document["sessions"]]
        expected = [(c, p, pid, u, z(start), stop and z(stop), end)
                    for c, p, pid, u, start, stop, end in SESSIONS]
        self.assertEqual(sorted(found), sorted(expected))

    def test_no_session_is_open_once_its_monitor_is_gone(self):
        """Read later, the server's monitor has not been heard of for months: its daemon ends
        at the monitor's last checkpoint, inside the window's last second."""
        document, _ = self.report(*WEEK, "--sessions", now=None)
        ends = {(s["program"], s["pid"], s["start"]): (s["stop"], s["end"])
                for s in document["sessions"]}
        self.assertEqual(ends[("daemon", 501, z("03-08 20:00:00"))],
                         (z("03-09 00:00:00"), "unknown end"))
        self.assertNotIn("open", [end for _, end in ends.values()])

    def test_unused(self):
        document, _ = self.report(*WEEK, "--unused")
        self.assertEqual([(u["computer"], u["program"], u["watchedFrom"], u["watchedTo"],
                           u["sessions"], u["notUsedSince"]) for u in document["unused"]],
                         [("WS2", "cad", z("03-02 08:00:00"), z("03-05 14:00:00"), 0, None),
                          ("WS2", "editor", z("03-02 08:00:00"), z("03-02 18:00:00"), 0, None)])
        document, _ = self.report("--since", "2026-03-05", "--until", "2026-03-09", "--unused")
        self.assertEqual([(u["computer"], u["program"], u["notUsedSince"])
                          for u in document["unused"]],
                         [("WS1", "cad", z("03-04 14:59:58")), ("WS2", "cad", None)])

    def test_by_day_cuts_the_open_session_at_midnight(self):
        document, _ = self.report("--since", "2026-03-08", "--until", "2026-03-10", "--by", "day")
        # The window reaches into Tuesday, but the report runs five minutes into Monday.
        self.assertEqual([(g["day"], g["runSeconds"], g["openSessions"])
                          for g in document["groups"]],
                         [("2026-03-08", 14400, 0), ("2026-03-09", 300, 1)])


class SoonAfter(unittest.TestCase):
    """Read minutes after the fact, while a vanished monitor's last checkpoint is still recent:
    what else the journal holds of that computer tells that the instance is gone."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def sessions(self, monitors, now):
        path = os.path.join(self.folder, "soon.journal")
        jf.write_monitors(path, monitors)
        result = subprocess.run(["faketime", now, BINARY, "--file", path, "--json", "--sessions"],
                                capture_output=True, text=True, check=True,
                                env=dict(os.environ, TZ="UTC",
                                         ASAN_OPTIONS="verify_asan_link_order=0:detect_leaks=0"))
        return [(s["pid"], s["start"], s["stop"], s["end"])
                for s in json.loads(result.stdout)["sessions"]]

    def test_a_monitor_started_again_that_does_not_see_it(self):
        killed = Monitor("k1", "WS2", "2026-03-02 07:00:00")
        killed.watch("2026-03-02 08:00:00", ["browser"], until="2026-03-02 10:04:59")
        killed.start("2026-03-02 09:00:00", "browser", 200, "2026-03-02 08:59:59", "carol", 1002)
        again = Monitor("k2", "WS2", "2026-03-02 07:00:00")
        again.watch("2026-03-02 10:06:00", ["Browser"])
        # At 10:07:30 the killed monitor's last checkpoint (10:00) is not yet overdue, and the
        # new one has surely looked.
        self.assertEqual(self.sessions([killed, again], "2026-03-02 10:07:30"),
                         [(200, z("03-02 09:00:00"), z("03-02 10:00:00"), "unknown end")])
        alone = self.sessions([killed], "2026-03-02 10:07:30")
        self.assertEqual(alone, [(200, z("03-02 09:00:00"), None, "open")])
        # Before its first refresh is due, the new monitor proves nothing yet.
        self.assertEqual(self.sessions([killed, again], "2026-03-02 10:06:30"), alone)

    def test_a_later_boot(self):
        lost = Monitor("b1", "WS3", "2026-03-05 07:59:00", uid=0)
        lost.watch("2026-03-05 08:00:00", ["daemon"], until="2026-03-05 11:50:00")
        lost.start("2026-03-05 08:00:02", "daemon", 500, "2026-03-05 08:00:00", "root", 0)
        booted = Monitor("b2", "WS3", "2026-03-05 11:52:00", boot="B", uid=0)
        booted.watch("2026-03-05 11:53:00", ["other"])
        self.assertEqual(self.sessions([lost, booted], "2026-03-05 11:54:00"),
                         [(500, z("03-05 08:00:02"), z("03-05 11:45:00"), "unknown end")])


if __name__ == "__main__":
    jf.main(sys.modules[__name__], None if shutil.which("faketime") else "faketime")
