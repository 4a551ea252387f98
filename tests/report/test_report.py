"""tarnweld-report on real journal files made from fixtures, against answers worked out by
hand. Times are UTC; every case covers 2026-03-01 and 2026-03-02."""

import json
import os
import re
import shutil
import struct
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journal_fixture as jf  # noqa: E402
from journal_fixture import Monitor, entry  # noqa: E402

BINARY = None  # set by main() from --binary


def z(text):
    """'03-01 10:00' as the report writes it: '2026-03-01T10:00:00Z'."""
    return "2026-%sT%s:00Z" % tuple(text.split(" "))


def figures(sessions, run, longest, first, last, peak, peak_at, open_=0):
    return {"sessions": sessions, "openSessions": open_, "runSeconds": run,
            "longestSeconds": longest, "firstStart": first and z(first),
            "lastStop": last and z(last), "peakInstances": peak, "peakReached": z(peak_at)}


# Each case: the entries, the arguments, then the groups (their names and figures), the total
# and the count of unusable and of duplicate entries.
CASES = {
    "session across midnight, by day": (
        [entry("2026-03-01 23:00:00", "start", "WS1", "editor", 10),
         entry("2026-03-02 01:00:00", "stop", "WS1", "editor", 10, 7200)],
        ["--by", "day,program"],
        [({"day": "2026-03-01", "program": "editor"},
          figures(1, 3600, 3600, "03-01 23:00", "03-02 00:00", 1, "03-01 23:00")),
         ({"day": "2026-03-02", "program": "editor"},
          figures(1, 3600, 3600, "03-02 00:00", "03-02 01:00", 1, "03-02 00:00"))],
        figures(1, 7200, 7200, "03-01 23:00", "03-02 01:00", 1, "03-01 23:00"), 0, 0),
    "missing start: the stop's run time gives it": (
        [entry("2026-03-01 12:00:00", "stop", "WS1", "editor", 10, 1800)],
        [],
        [({"program": "editor"},
          figures(1, 1800, 1800, "03-01 11:30", "03-01 12:00", 1, "03-01 11:30"))],
        figures(1, 1800, 1800, "03-01 11:30", "03-01 12:00", 1, "03-01 11:30"), 0, 0),
    "missing stop: open up to the window's end": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10)],
        ["--until", "2026-03-01 12:00"],
        [({"program": "editor"},
          figures(1, 7200, 7200, "03-01 10:00", None, 1, "03-01 10:00", open_=1))],
        figures(1, 7200, 7200, "03-01 10:00", None, 1, "03-01 10:00", open_=1), 0, 0),
    "duplicated entries count once": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10),
         entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10),
         entry("2026-03-01 11:00:00", "stop", "WS1", "editor", 10, 3600),
         entry("2026-03-01 11:00:00", "stop", "WS1", "editor", 10, 3600)],
        [],
        [({"program": "editor"},
          figures(1, 3600, 3600, "03-01 10:00", "03-01 11:00", 1, "03-01 10:00"))],
        figures(1, 3600, 3600, "03-01 10:00", "03-01 11:00", 1, "03-01 10:00"), 0, 2),
    "two computers overlapping: peak 2 at the later start": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10),
         entry("2026-03-01 11:00:00", "start", "WS2", "editor", 10),
         entry("2026-03-01 12:00:00", "stop", "WS1", "editor", 10, 7200),
         entry("2026-03-01 13:00:00", "stop", "WS2", "editor", 10, 7200),
         entry("2026-03-01 14:00:00", "start", "WS1", "editor", 11),
         entry("2026-03-01 14:30:00", "stop", "WS1", "editor", 11, 1800)],
        ["--by", "program,computer"],
        [({"program": "editor", "computer": "WS1"},
          figures(2, 9000, 7200, "03-01 10:00", "03-01 14:30", 1, "03-01 10:00")),
         ({"program": "editor", "computer": "WS2"},
          figures(1, 7200, 7200, "03-01 11:00", "03-01 13:00", 1, "03-01 11:00"))],
        figures(3, 16200, 7200, "03-01 10:00", "03-01 14:30", 2, "03-01 11:00"), 0, 0),
    "pid reused after its stop: two sessions": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 7),
         entry("2026-03-01 10:30:00", "stop", "WS1", "editor", 7, 1800),
         entry("2026-03-01 11:00:00", "start", "WS1", "editor", 7),
         entry("2026-03-01 11:15:00", "stop", "WS1", "editor", 7, 900)],
        [],
        [({"program": "editor"},
          figures(2, 2700, 1800, "03-01 10:00", "03-01 11:15", 1, "03-01 10:00"))],
        figures(2, 2700, 1800, "03-01 10:00", "03-01 11:15", 1, "03-01 10:00"), 0, 0),
    "one stops in the second the next starts: both ran then": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 1),
         entry("2026-03-01 11:00:00", "start", "WS1", "editor", 2),
         entry("2026-03-01 11:00:00", "stop", "WS1", "editor", 1, 3600, micros=5),
         entry("2026-03-01 11:00:01", "start", "WS1", "editor", 3),
         entry("2026-03-01 11:30:00", "stop", "WS1", "editor", 2, 1800),
         entry("2026-03-01 11:45:00", "stop", "WS1", "editor", 3, 2639)],
        [],
        [({"program": "editor"},
          figures(3, 8039, 3600, "03-01 10:00", "03-01 11:44", 2, "03-01 11:00"))],
        figures(3, 8039, 3600, "03-01 10:00", "03-01 11:44", 2, "03-01 11:00"), 0, 0),
    "a window cuts sessions at both ends": (
        [entry("2026-03-01 08:00:00", "start", "WS1", "editor", 1),
         entry("2026-03-01 09:00:00", "start", "WS1", "browser", 2),
         entry("2026-03-01 09:30:00", "stop", "WS1", "editor", 1, 5400),
         entry("2026-03-01 11:00:00", "stop", "WS1", "browser", 2, 7200),
         entry("2026-03-01 13:00:00", "start", "WS1", "browser", 3),
         entry("2026-03-01 15:00:00", "stop", "WS1", "browser", 3, 7200),
         entry("2026-03-01 16:00:00", "start", "WS1", "browser", 4),
         entry("2026-03-01 16:10:00", "stop", "WS1", "browser", 4, 600)],
        ["--since", "2026-03-01 10:00", "--until", "2026-03-01T14:00:00Z"],
        [({"program": "browser"},
          figures(2, 7200, 3600, "03-01 10:00", "03-01 14:00", 1, "03-01 10:00"))],
        figures(2, 7200, 3600, "03-01 10:00", "03-01 14:00", 1, "03-01 10:00"), 0, 0),
    "unusable entries are skipped and counted": (
        [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10),
         entry("2026-03-01 10:10:00", "stop", "WS1", "editor", "abc", 60),
         entry("2026-03-01 10:20:00", "stop", "WS1", "editor", 12, "-5"),
         entry("2026-03-01 10:30:00", "start", "WS1", "editor", 13, drop=["TARNWELD_PROGRAM"]),
         entry("2026-03-01 10:40:00", "stop", "WS1", "editor", 14, 60,
               drop=["TARNWELD_RUN_SECONDS"]),
         entry("2026-03-01 10:50:00", "start", "WS1", "editor", 0),
         entry("2026-03-01 10:55:00", "stop", "WS1", "editor", 15, 99999999999),
         entry("2026-03-01 11:00:00", "stop", "WS1", "editor", 10, 3600)],
        [],
        [({"program": "editor"},
          figures(1, 3600, 3600, "03-01 10:00", "03-01 11:00", 1, "03-01 10:00"))],
        figures(1, 3600, 3600, "03-01 10:00", "03-01 11:00", 1, "03-01 10:00"), 6, 0),
}


class Report(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def journal(self, entries, name="fixture"):
        path = os.path.join(self.folder, name + ".journal")
        jf.write_journal(path, entries)
        return path

    def report(self, files, *arguments, check=True):
        """The run, its output decoded with line ends as written."""
        command = [BINARY] + [a for f in files for a in ("--file", f)] + list(arguments)
        result = subprocess.run(command, capture_output=True, check=check)
        result.stdout = result.stdout.decode()
        result.stderr = result.stderr.decode()
        return result

    def test_fixtures(self):
        for name, (entries, arguments, groups, total, unusable, duplicates) in CASES.items():
            with self.subTest(name):
                path = self.journal(entries)
                document = json.loads(self.report([path], "--json", *arguments).stdout)
                found = [({k: g[k] for k in keys}, {k: g[k] for k in total})
                         for g, keys in ((g, expected[0].keys())
                                         for g, expected in zip(document["groups"], groups))]
                self.assertEqual(len(document["groups"]), len(groups))
                self.assertEqual(found, groups)
                self.assertEqual({k: document["total"][k] for k in total}, total)
                self.assertEqual(document["unusableEntries"], unusable)
                self.assertEqual(document["duplicateEntries"], duplicates)

    def test_file_by_file_reading_gives_the_same_answers(self):
        """Every fixture, its entries spread over files as a collector keeps them (a file for
        each computer, each cut in two where sessions are open, a copy of one file, the first
        entries again in a file of their own), answers
        the same read file by file in one or several processes as read through one handle."""
        for name, (entries, arguments, *_) in CASES.items():
            with self.subTest(name):
                if "--until" not in arguments:
                    arguments = arguments + ["--until", "2026-03-03"]
                by_computer = {}
                for data in entries:
                    computer = re.search(rb"TARNWELD_COMPUTER\n.{8}([^\n]*)", data, re.S)
                    by_computer.setdefault(computer.group(1) if computer else b"", []).append(data)
                files = []
                for number, part in enumerate(by_computer.values()):
                    half = (len(part) + 1) // 2
                    files.append(self.journal(part[:half], "%d-a" % number))
                    if part[half:]:
                        files.append(self.journal(part[half:], "%d-b" % number))
                # The same file twice, and the same entries in a file of their own.
                copy = os.path.join(self.folder, "copy.journal")
                shutil.copyfile(files[0], copy)
                files.append(copy)
                files.append(self.journal(entries[:2], "again"))
                answers = {jobs: self.report(files, "--json", "--sessions", "--jobs", jobs,
                                             *arguments).stdout
                           for jobs in ("0", "1", "3")}
                self.assertEqual(answers["1"], answers["0"])
                self.assertEqual(answers["3"], answers["0"])
                folder = self.report([], "-D", self.folder, "--json", "--sessions",
                                     *arguments).stdout
                self.assertEqual(folder, answers["0"])
                for path in files:
                    os.remove(path)

    def test_a_file_given_twice_counts_once(self):
        path = self.journal(CASES["pid reused after its stop: two sessions"][0])
        document = json.loads(self.report([path, path], "--json").stdout)
        self.assertEqual(document["total"]["sessions"], 2)
        self.assertEqual(document["total"]["runSeconds"], 2700)

    def test_filters_fold_letter_case(self):
        path = self.journal(CASES["two computers overlapping: peak 2 at the later start"][0])
        document = json.loads(self.report([path], "--json", "--computer", "ws2",
                                          "--program", "EDITOR").stdout)
        self.assertEqual(document["total"]["sessions"], 1)
        self.assertEqual(document["total"]["runSeconds"], 7200)

    def test_names_are_escaped_and_csv_cells_stay_text(self):
        path = self.journal([
            entry("2026-03-01 10:00:00", "start", "WS\x1b[2J", "=HYPERLINK(\"x\")", 1),
            entry("2026-03-01 10:00:00", "start", "WS1", "a,b\nc", 2),
            entry("2026-03-01 11:00:00", "stop", "WS1", "a,b\nc", 2, 3600),
            entry("2026-03-01 10:00:00", "start", "WS1", "h1\\x0anl", 3),
            entry("2026-03-01 10:00:00", "start", "WS1", "notepad\U000E0041.exe", 4)])
        table = self.report([path], "--by", "computer,program", "--until", "2026-03-02").stdout
        self.assertNotIn("\x1b", table)
        self.assertIn("WS\\x1b[2J", table)
        self.assertIn("h1\\x5cx0anl", table)
        self.assertIn("notepad\\xf3\\xa0\\x81\\x81.exe", table)
        lines = self.report([path], "--csv", "--sessions", "--until", "2026-03-02").stdout
        self.assertIn('\r\nWS\\x1b[2J,"\'=HYPERLINK(""x"")",1,,2026-03-01T10:00:00Z,,50400,open\r\n',
                      lines)
        self.assertIn('\r\nWS1,"a,b\\x0ac",2,', lines)
        self.assertTrue(lines.endswith("\r\n"))

    def test_table_lists_the_skipped_entries_at_the_end(self):
        entries = CASES["unusable entries are skipped and counted"][0]
        result = self.report([self.journal(entries)])
        self.assertTrue(result.stdout.splitlines()[-1].startswith("6 entries could not be used"))
        self.assertEqual(result.stderr, "")
        csv = self.report([self.journal(entries, "again")], "--csv")
        self.assertIn("6 entries could not be used", csv.stderr)

    def test_html_page_in_chromium(self):
        """The page loads in headless Chromium with no message on its console (a script, a
        style or a fetch the page's policy refuses would make one), and the page as Chromium
        built it shows one row for each computer and program and one bar for each session."""
        chromium = shutil.which("chromium")
        if not chromium:
            self.skipTest("no chromium")
        entries = CASES["two computers overlapping: peak 2 at the later start"][0] + [
            entry("2026-03-01 15:00:00", "start", "WS2", "<b>browser</b>", 12)]
        page = os.path.join(self.folder, "report.html")
        self.report([self.journal(entries)], "--until", "2026-03-01 16:00", "--html", page)
        result = subprocess.run(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--disable-quic",
             "--no-first-run", "--disable-background-networking", "--disable-component-update",
             "--disable-sync", "--user-data-dir=" + os.path.join(self.folder, "profile"),
             "--enable-logging=stderr", "--v=0", "--dump-dom", "file://" + page],
            capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(":CONSOLE", result.stderr)
        dom = result.stdout
        labels = re.findall(r'<g class="timeline-row"><text[^>]*>([^<]*)<title>', dom)
        self.assertEqual(labels, ["WS1 \u00b7 editor", "WS2 \u00b7 &lt;b&gt;browser&lt;/b&gt;",
                                  "WS2 \u00b7 editor"])
        bars = re.findall(r'<rect class="session( open)?"[^>]*><title>([^<]*)</title>', dom)
        self.assertEqual(sorted(title.split(":")[0] for _, title in bars),
                         ["WS1 editor (10)", "WS1 editor (11)", "WS2 &lt;b&gt;browser&lt;/b&gt; (12)",
                          "WS2 editor (10)"])
        self.assertEqual([title.split(":")[0] for is_open, title in bars if is_open],
                         ["WS2 &lt;b&gt;browser&lt;/b&gt; (12)"])
        self.assertNotIn("<b>", dom)

    def test_a_page_of_many_sessions_draws_counts(self):
        """Past a few thousand sessions the page draws how many ran at once in each row, its
        exact peak marked, and leaves the sessions out with the command that lists them; it
        still loads in Chromium without a message on its console."""
        chromium = shutil.which("chromium")
        if not chromium:
            self.skipTest("no chromium")
        entries = []
        start = jf.seconds("2026-03-01 08:00:00")
        for i in range(3100):
            computer = "WS%d" % (i % 3)
            # Each computer starts one every three minutes, each runs ten; ten more at once at
            # the end.
            at = start + i * 60 if i < 3090 else start + 3090 * 60
            entries.append(entry(at, "start", computer, "editor", 100 + i))
            entries.append(entry(at + 600, "stop", computer, "editor", 100 + i, 600))
        entries.append(entry(start, "start", "WS'; rm x", "editor", 1))
        path = self.journal(entries)
        page = os.path.join(self.folder, "report.html")
        self.report([path], "--until", "2026-03-04", "--html", page)
        document = json.loads(self.report([path], "--until", "2026-03-04", "--json",
                                          "--by", "computer,program").stdout)
        result = subprocess.run(
            [chromium, "--headless", "--no-sandbox", "--disable-gpu", "--no-first-run",
             "--user-data-dir=" + os.path.join(self.folder, "profile"),
             "--enable-logging=stderr", "--v=0", "--dump-dom", "file://" + page],
            capture_output=True, text=True, timeout=120)
        self.assertEqual(result.returncode, 0, result.stderr)
        self.assertNotIn(":CONSOLE", result.stderr)
        dom = result.stdout
        self.assertNotIn('class="sessions"', dom)
        self.assertNotIn('class="session', dom.replace('class="sessions-left-out"', ""))
        command = re.search(r'<p class="sessions-left-out">The (\d+) sessions .*?<code>(.*?)</code>',
                            dom)
        self.assertEqual(command.group(1), "3101")
        self.assertTrue(command.group(2).endswith(
            "--file " + path + " --until 2026-03-04 --sessions --csv"), command.group(2))
        labels = re.findall(r'<g class="timeline-row"><text[^>]*>([^<]*)<title>', dom)
        self.assertEqual(labels, ["WS\x27; rm x \u00b7 editor", "WS0 \u00b7 editor",
                                  "WS1 \u00b7 editor", "WS2 \u00b7 editor"])
        peaks = re.findall(r'<circle class="peak"[^>]*><title>[^:]*: (\d+) at once, first at '
                           r'([^<]*)</title>', dom)
        expected = [(str(g["peakInstances"]), g["peakReached"].replace("T", " ")[:-1])
                    for g in document["groups"]]
        self.assertEqual(peaks, expected)
        self.assertEqual([p for p, _ in peaks], ["1", "7", "6", "7"])

    def test_event_time_over_the_journals(self):
        """An old monitor's entry without a time of its own counts at the sender's time where
        the journal kept it, not at when the journal took it in."""
        late = entry("2026-03-01 10:00:16", "start", "WS1", "editor", 10,
                     fields={"_SOURCE_REALTIME_TIMESTAMP": jf.seconds("2026-03-01 10:00:07")
                             * 1000000})
        stop = entry("2026-03-01 11:00:00", "stop", "WS1", "editor", 10, 3593)
        document = json.loads(self.report([self.journal([late, stop])], "--json",
                                          "--sessions").stdout)
        self.assertEqual(document["sessions"][0]["start"], "2026-03-01T10:00:07Z")
        self.assertEqual(document["sessions"][0]["stop"], "2026-03-01T11:00:00Z")

    def test_a_stop_is_trusted_over_its_run_time(self):
        entries = [entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10),
                   entry("2026-03-01 10:10:00", "stop", "WS1", "editor", 10, 7200)]
        document = json.loads(self.report([self.journal(entries)], "--json",
                                          "--sessions").stdout)
        self.assertEqual(document["sessions"][0]["stop"], "2026-03-01T10:10:00Z")

    def test_a_field_given_twice_is_unusable(self):
        twice = entry("2026-03-01 10:00:00", "start", "WS1", "editor", 10)
        twice = twice[:-1] + jf.field("TARNWELD_PROGRAM", "other") + b"\n"
        document = json.loads(self.report([self.journal([twice])], "--json").stdout)
        self.assertEqual(document["unusableEntries"], 1)
        self.assertEqual(document["total"]["sessions"], 0)

    def test_whom_the_report_trusts(self):
        """Only what a monitor sent counts; the options widen and narrow that."""
        entries = [
            entry("2026-03-01 10:00:00", "stop", "WS1", "editor", 1, 60),
            entry("2026-03-01 10:00:00", "stop", "WS1", "editor", 2, 60,
                  fields={"_EXE": "/usr/bin/logger", "_UID": 1001}),
            entry("2026-03-01 10:00:00", "stop", "WS1", "editor", 3, 60,
                  fields={"_TRANSPORT": "stdout"}),
            entry("2026-03-01 10:00:00", "stop", "WS1", "editor", 4, 60, drop=["_EXE"]),
            entry("2026-03-01 10:00:00", "stop", "WS1", "editor", 5, 60,
                  fields={"_EXE": "/home/mallory/tarnweld", "_UID": 1001})]
        path = self.journal(entries)
        cases = [
            ([], [1], {"sent by /usr/bin/logger": 1, "not sent through the journal's own "
                       "protocol": 1, "sent by a program the journal did not name": 1,
                       "sent by /home/mallory/tarnweld": 1}),
            (["--trust-program", "/home/mallory/tarnweld"], [5], None),
            (["--trust-user", "1001", "--trust-program", "/usr/bin/logger"], [2], None),
            (["--trust-user", "root"], [], None),
            (["--trust-anyone"], [1, 2, 3, 4, 5], {}),
        ]
        for arguments, pids, untrusted in cases:
            with self.subTest(arguments):
                document = json.loads(self.report([path], "--json", "--sessions",
                                                  *arguments).stdout)
                self.assertEqual(sorted(s["pid"] for s in document["sessions"]), pids)
                self.assertEqual(document["untrustedEntries"], 5 - len(pids))
                if untrusted is not None:
                    self.assertEqual(document["untrusted"], untrusted)

    def test_damaged_and_unreadable_files_are_told(self):
        good = CASES["pid reused after its stop: two sessions"][0]
        folder = os.path.join(self.folder, "journals")
        os.mkdir(folder)
        many = [entry(jf.seconds("2026-03-01 08:00:00") + i * 60, "start", "WS2", "editor",
                      100 + i) for i in range(400)]
        paths = {}
        for name in ("good", "cut", "flipped", "private", "text"):
            paths[name] = os.path.join(folder, name + ".journal")
            jf.write_journal(paths[name], good if name == "good" else many)
        # Where the file's objects end (the header's tail_object_offset): damage lies before.
        with open(paths["cut"], "rb") as f:
            used = struct.unpack("<Q", f.read(144)[136:144])[0]
        size = os.path.getsize(paths["cut"])
        with open(paths["cut"], "r+b") as f:
            f.seek(used // 2)
            f.write(b"\0" * (size - used // 2))
        # Flipped among the objects after the journal library's index of values, which the
        # report's own reading does not use (see the test below).
        with open(paths["flipped"], "r+b") as f:
            data = bytearray(f.read())
            index, index_size = struct.unpack("<QQ", data[104:120])
            middle = (index + index_size + used) // 2
            for at in range(middle, middle + 5):
                data[at] ^= 0xFF
            f.seek(0)
            f.write(data)
        with open(paths["text"], "w") as f:
            f.write("not a journal\n")
        os.chmod(paths["private"], 0o600)
        os.chmod(self.folder, 0o755)
        os.chmod(folder, 0o755)
        for name in ("good", "cut", "flipped", "text"):
            os.chmod(paths[name], 0o644)
        # Root reads any file: the private one is read as another user, who may not.
        command = [BINARY, "-D", folder, "--json"]
        if os.geteuid() == 0:
            command = ["setpriv", "--reuid=nobody", "--regid=nogroup", "--clear-groups"] + command
        else:
            os.chmod(paths["private"], 0)
        result = subprocess.run(command, capture_output=True, text=True)
        self.assertEqual(result.returncode, 3, result.stderr)
        document = json.loads(result.stdout)
        problems = {os.path.basename(p["file"]): p["reason"] for p in document["problems"]}
        self.assertEqual(sorted(problems), ["cut.journal", "flipped.journal", "private.journal",
                                            "text.journal"])
        self.assertEqual(problems["private.journal"], "Permission denied")
        self.assertEqual(problems["text.journal"], "not a journal file")
        self.assertTrue(problems["flipped.journal"].startswith("damaged"),
                        problems["flipped.journal"])
        self.assertFalse(document["complete"])
        self.assertIn("the report is incomplete", result.stderr)
        # What could be read still counts: the good file's two sessions at least.
        self.assertGreaterEqual(document["total"]["sessions"], 2)

    def test_a_damaged_index_of_values_is_told_where_it_is_read(self):
        """The data hash table, by which the journal's library looks values up, is checked
        when that library reads the files (--jobs 0); the report's own reading, which finds
        the values through their field, reads such a file whole."""
        path = self.journal(CASES["pid reused after its stop: two sessions"][0])
        with open(path, "r+b") as f:
            data = bytearray(f.read())
            index, index_size = struct.unpack("<QQ", data[104:120])
            for at in range(index + index_size // 2, index + index_size // 2 + 5):
                data[at] ^= 0xFF
            f.seek(0)
            f.write(data)
        library = self.report([path], "--json", "--jobs", "0", check=False)
        self.assertEqual(library.returncode, 3, library.stderr)
        self.assertTrue(json.loads(library.stdout)["problems"][0]["reason"].startswith("damaged"))
        own = json.loads(self.report([path], "--json").stdout)
        self.assertTrue(own["complete"])
        self.assertEqual(own["total"]["sessions"], 2)

    def test_long_names_are_cut_in_the_table_only(self):
        name = "p" * 300
        path = self.journal([entry("2026-03-01 10:00:00", "start", "WS1", name, 1),
                             entry("2026-03-01 11:00:00", "stop", "WS1", name, 1, 3600)])
        table = self.report([path]).stdout
        self.assertTrue(all(len(line) < 250 for line in table.splitlines()), table)
        self.assertIn("p" * 39 + "\u2026", table)
        document = json.loads(self.report([path], "--json").stdout)
        self.assertEqual(document["groups"][0]["program"], name)

    def test_leap_second_zones_read_the_count_of_seconds(self):
        path = self.journal([entry("2026-03-01 08:05:00", "start", "WS1", "editor", 1),
                             entry("2026-03-01 09:00:00", "stop", "WS1", "editor", 1, 3300)])
        result = subprocess.run(
            [BINARY, "--file", path, "--sessions", "--local", "--since", "2026-03-01 08:05"],
            capture_output=True, text=True, env=dict(os.environ, TZ="right/UTC"), check=True)
        self.assertIn("2026-03-01 08:05:00  2026-03-01 09:00:00", result.stdout)

    def test_the_page_replaces_a_link_never_writing_through_it(self):
        path = self.journal(CASES["pid reused after its stop: two sessions"][0])
        target = os.path.join(self.folder, "precious")
        with open(target, "w") as f:
            f.write("keep me\n")
        page = os.path.join(self.folder, "page.html")
        os.symlink(target, page)
        self.report([path], "--html", page)
        self.assertFalse(os.path.islink(page))
        with open(target) as f:
            self.assertEqual(f.read(), "keep me\n")
        with open(page) as f:
            self.assertIn("<!DOCTYPE html>", f.read())
        self.assertEqual(sorted(os.listdir(self.folder)),
                         sorted(["fixture.journal", "page.html", "precious"]))
        refused = self.report([path], "--html", os.path.join(self.folder, "none", "p.html"),
                              check=False)
        self.assertEqual(refused.returncode, 1)
        self.assertIn("cannot write", refused.stderr)

    def test_version(self):
        result = self.report([], "--version")
        self.assertRegex(result.stdout, r"^tarnweld-report \d+\.\d+\.\d+\n$")

    def test_wrong_arguments_are_refused(self):
        for arguments in (["--since", "2026-02-30"], ["--until", "25:00"], ["--by", "day,day"],
                          ["--by", "week"], ["--since", "today", "--until", "yesterday"],
                          ["--since", "Mon 2026-03-03"], ["--until", "1 fortnight ago"],
                          ["--trust-user", "no-such-user-here"], ["--sessions", "--unused"],
                          ["-D", "/tmp", "--file", "x.journal"], ["--bogus"], ["--since"]):
            with self.subTest(arguments):
                result = self.report([], *arguments, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertEqual(result.stdout, "")
                self.assertIn("tarnweld-report:", result.stderr)


class FarOutOfOrder(unittest.TestCase):
    """Hundreds of entries, so that the report sweeps its figures while it reads; the figures
    must not depend on how far the entries are out of order."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def answer(self, monitors, *arguments):
        path = os.path.join(self.folder, "fixture.journal")
        jf.write_monitors(path, monitors)
        result = subprocess.run([BINARY, "--file", path, "--json"] + list(arguments),
                                capture_output=True, check=True)
        return json.loads(result.stdout)

    @staticmethod
    def back_to_back(name, computer, program, first, count):
        """A session a minute, each ending in the second the next starts."""
        monitor = Monitor(name, computer, "2026-03-01 07:00:00")
        for i in range(count):
            at = jf.seconds(first) + 60 * i
            started = "2026-03-01 07:00:%02d" % (i % 60)
            monitor.entry(at, "start", Monitor.instance(program, 1000 + i, started) + [
                ("TARNWELD_IDLE_SECONDS", 0), ("TARNWELD_UID", 1000), ("TARNWELD_USER", "ann")])
            monitor.stop(at + 60, program, 1000 + i, started, 60)
        return monitor

    def test_a_session_read_hours_after_its_time(self):
        # WS2's session from 09:00:00 to 09:00:30, its entries taken in five hours late (an
        # upload held back, or forged times), in the second one of WS1's ends and one starts.
        def fleet(late):
            ws1 = self.back_to_back("s1", "WS1", "editor", "2026-03-01 08:00:00", 240)
            ws2 = Monitor("s2", "WS2", "2026-03-01 07:00:00")
            ws2.start("2026-03-01 09:00:00", "editor", 7, "2026-03-01 09:00:00", "bob", 1001,
                      late=late)
            ws2.entry("2026-03-01 09:00:30", "stop",
                      Monitor.instance("editor", 7, "2026-03-01 09:00:00") +
                      [("TARNWELD_RUN_SECONDS", 30)], late=late)
            return [ws1, ws2]

        for arguments in ([], ["--by", "day,computer"], ["--by", "user"]):
            with self.subTest(arguments):
                late = self.answer(fleet(5 * 3600), *arguments)
                on_time = self.answer(fleet(0), *arguments)
                self.assertEqual(late["groups"], on_time["groups"])
                self.assertEqual(late["total"], on_time["total"])
                self.assertEqual((late["total"]["peakInstances"], late["total"]["peakReached"]),
                                 (3, z("03-01 09:00")))
                self.assertEqual(late["total"]["peakComputers"], 2)
                self.assertEqual(late["total"]["sessions"], 241)

    def test_a_session_across_midnight_whose_end_is_known_late(self):
        # WS1's monitor vanishes after its checkpoint at 01:00 while the editors it saw start at
        # 23:00 and 23:30 run, so their end (01:00) is known only once everything is read; or it
        # ends at 01:00 and says so, and they may yet be seen again. Meanwhile WS2's entries go
        # on for hours.
        for ending in ("unknown end", "watching ended"):
            with self.subTest(ending):
                ws1 = Monitor("v1", "WS1", "2026-03-01 07:00:00")
                ws1.watch("2026-03-01 22:00:00", ["editor"], until="2026-03-02 01:00:00")
                ws1.start("2026-03-01 23:00:00", "editor", 10, "2026-03-01 22:59:59", "ann", 1000)
                ws1.start("2026-03-01 23:30:00", "editor", 11, "2026-03-01 23:29:59", "ann", 1000)
                if ending == "watching ended":
                    ws1.unwatched("2026-03-02 01:00:00", "editor", 10, "2026-03-01 22:59:59", 7200)
                    ws1.unwatched("2026-03-02 01:00:00", "editor", 11, "2026-03-01 23:29:59", 5400)
                    ws1.end("2026-03-02 01:00:00")
                ws2 = self.back_to_back("v2", "WS2", "filler", "2026-03-01 22:00:00", 400)
                document = self.answer([ws1, ws2], "--by", "day,program", "--sessions")
                editor = [g for g in document["groups"] if g["program"] == "editor"]
                self.assertEqual(
                    [s["end"] for s in document["sessions"] if s["program"] == "editor"],
                    [ending] * 2)
                expected = {
                    "2026-03-01": (2, 5400, "03-01 23:00", "03-02 00:00", 2, "03-01 23:30"),
                    "2026-03-02": (2, 7200, "03-02 00:00", "03-02 01:00", 2, "03-02 00:00"),
                }
                found = {g["day"]: (g["sessions"], g["runSeconds"], g["firstStart"],
                                    g["lastStop"], g["peakInstances"], g["peakReached"])
                         for g in editor}
                self.assertEqual(found, {day: (n, run, z(first), z(last), peak, z(at))
                                         for day, (n, run, first, last, peak, at)
                                         in expected.items()})
                self.assertEqual([g["inUseSeconds"] for g in editor], [3600, 3600])

class SourcesBuiltTogether(unittest.TestCase):
    """Each source's entries are read apart, and the sessions of sources that bear on each
    other are built together: entries of one monitor's run on another computer (copied or
    forged), and copies of an entry the report cannot use. The answers are those of one read
    of every file (--jobs 0), with the sources spread over processes."""

    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def answers(self, sources):
        files = []
        for number, entries in enumerate(sources):
            files.append(os.path.join(self.folder, "%d.journal" % number))
            jf.write_journal(files[-1], entries)
        arguments = [a for f in files for a in ("--file", f)] + [
            "--until", "2026-03-02", "--json", "--sessions"]
        return [json.loads(subprocess.run([BINARY] + arguments + ["--jobs", jobs],
                                          capture_output=True, check=True).stdout)
                for jobs in ("0", "3")]

    def test_sources_tied_by_a_monitor_or_by_a_copy(self):
        watching = Monitor("m1", "WS1", "2026-03-01 07:00:00")
        watching.watch("2026-03-01 08:00:00", ["editor"], until="2026-03-01 12:00:00")
        watching.start("2026-03-01 08:05:00", "editor", 10, "2026-03-01 08:05:00", "ann", 1000)
        watching.stop("2026-03-01 09:00:00", "editor", 10, "2026-03-01 08:05:00", 3300)
        # The same run's id on WS2: its session is watched by the monitor that wrote on WS1
        # until 12:00, where one of its own would have vanished at once.
        elsewhere = Monitor("m1", "WS2", "2026-03-01 07:00:00")
        elsewhere.start("2026-03-01 08:10:00", "editor", 20, "2026-03-01 08:10:00", "bob", 1001)
        unusable = entry("2026-03-01 10:00:00", "start", "WS3", "viewer", 5,
                         drop=["TARNWELD_PROGRAM"])
        cases = {
            "a run on two computers": (
                [[e for _, e in watching.entries], [e for _, e in elsewhere.entries]],
                lambda d: [(s["computer"], s["runSeconds"]) for s in d["sessions"]],
                [("WS1", 3300), ("WS2", 13800)]),
            "an unusable entry in two files": (
                [[unusable, entry("2026-03-01 10:01:00", "start", "WS3", "viewer", 6)],
                 [unusable, entry("2026-03-01 10:02:00", "start", "WS4", "viewer", 7)]],
                lambda d: d["unusableEntries"], 1),
        }
        for name, (sources, found, expected) in cases.items():
            with self.subTest(name):
                one, spread = self.answers(sources)
                self.assertEqual(found(one), expected)
                self.assertEqual(spread, one)


if __name__ == "__main__":
    jf.main(sys.modules[__name__])
