"""tarnweld-report --windows-events on Tarnweld's events as Windows exports them (wevtutil's
XML with and without a root, Get-WinEvent's ToXml() in UTF-16, forwarded events with their
RenderingInfo), against answers worked out by hand. Times are UTC, on 2026-03-01. The events'
ids and strings are checked against the message table that tarnweld.exe carries."""

import json
import os
import re
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import windows_events_fixture as wf  # noqa: E402
from windows_events_fixture import start, stop  # noqa: E402

BINARY = None  # --binary: tarnweld-report, or tarnweld-report.exe with --wine
WINE = []  # --wine PREFIX: run the program under Wine in that prefix
MESSAGES = None  # --messages: the message table's source


def z(clock):
    return "2026-03-01T%s:00Z" % clock


def figures(sessions, run, in_use, longest, first, last, peak, peak_at, computers, users,
            open_=0):
    """The figures of a group; computers and users: the peak and when it was reached."""
    return {"sessions": sessions, "openSessions": open_, "runSeconds": run,
            "inUseSeconds": in_use, "longestSeconds": longest, "firstStart": first and z(first),
            "lastStop": last and z(last), "peakInstances": peak, "peakReached": z(peak_at),
            "peakComputers": computers[0], "peakComputersReached": z(computers[1]),
            "peakUsers": users[0], "peakUsersReached": users[1] and z(users[1])}


TWO_COMPUTERS = [
    start("2026-03-01 10:00:00", "WS1", "editor.exe", 10),
    stop("2026-03-01 11:00:00", "WS1", "editor.exe", 10, 3600),
    start("2026-03-01 10:30:00", "WS2", "editor.exe", 20, idle=95),
    stop("2026-03-01 12:30:00", "WS2", "editor.exe", 20, 7200),
]
# In use: the time each computer ran the program, added up; both sessions are Ann's.
TWO_COMPUTERS_FIGURES = figures(2, 10800, 10800, 7200, "10:00", "12:30", 2, "10:30",
                                (2, "10:30"), (1, "10:00"))


class WindowsEvents(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.TemporaryDirectory()
        self.addCleanup(self.folder.cleanup)

    def export(self, data, name="events.xml"):
        path = os.path.join(self.folder.name, name)
        with open(path, "wb") as file:
            file.write(data)
        return path

    def report(self, files, *arguments, stdin=None, check=True):
        command = WINE + [BINARY] + [a for f in files for a in ("--windows-events", f)]
        result = subprocess.run(command + list(arguments), input=stdin, capture_output=True,
                                check=check)
        result.stdout = result.stdout.decode().replace("\r\n", "\n")
        result.stderr = result.stderr.decode().replace("\r\n", "\n")
        return result

    def json_of(self, files, *arguments, **options):
        return json.loads(self.report(files, "--json", *arguments, **options).stdout)

    def test_every_form_of_an_export_gives_the_same_figures(self):
        # Get-WinEvent lists the newest event first.
        for form, events in ((wf.wevtutil, TWO_COMPUTERS), (wf.wevtutil_root, TWO_COMPUTERS),
                             (wf.powershell, TWO_COMPUTERS[::-1])):
            with self.subTest(form.__name__):
                document = self.json_of([self.export(form(events))])
                self.assertEqual(document["total"], TWO_COMPUTERS_FIGURES)
                self.assertEqual([g["program"] for g in document["groups"]], ["editor.exe"])
                self.assertEqual(document["unusableEntries"], 0)

    def test_standard_input_and_several_files(self):
        first = self.export(wf.wevtutil(TWO_COMPUTERS[:2]), "ws1.xml")
        document = self.json_of([first, "-"], "--by", "computer",
                                stdin=wf.powershell(TWO_COMPUTERS[2:]))
        self.assertEqual([(g["computer"], g["runSeconds"]) for g in document["groups"]],
                         [("WS1", 3600), ("WS2", 7200)])
        self.assertEqual(document["total"], TWO_COMPUTERS_FIGURES)

    def test_forwarded_events_with_their_rendering_count_once_however_often_they_come(self):
        forwarded = [
            start("2026-03-01 09:00:00", "WS3", "calc.exe", 7, record=501,
                  rendered="calc.exe (process 7) started on WS3 after 0 seconds idle."),
            stop("2026-03-01 09:20:00", "WS3", "calc.exe", 7, 1200, record=502,
                 rendered="calc.exe (process 7) stopped on WS3 after running 1200 seconds."),
        ]
        document = self.json_of([self.export(wf.wevtutil_root(forwarded + forwarded))])
        self.assertEqual(document["total"], figures(1, 1200, 1200, 1200, "09:00", "09:20", 1,
                                                    "09:00", (1, "09:00"), (1, "09:00")))
        self.assertEqual(document["duplicateEntries"], 2)

    def test_a_stop_whose_start_is_hours_before_every_other_event(self):
        # WS3's editor ran from 05:00, its start not exported and its owner unknown: behind
        # what the report has swept by then, so it works the figures out again from every
        # session it kept aside (at 10:00 Ann and WS3's unknown owner are two users).
        events = TWO_COMPUTERS + [stop("2026-03-01 12:00:00", "WS3", "editor.exe", 30, 7 * 3600)]
        document = self.json_of([self.export(wf.wevtutil(events))])
        self.assertEqual(document["total"],
                         figures(3, 36000, 36000, 25200, "05:00", "12:30", 3, "10:30",
                                 (3, "10:30"), (2, "10:00")))

    def test_events_of_monitors_with_five_strings_count_at_the_event_logs_time(self):
        old = [start("2026-03-01 10:00:00", "WS1", "calc.exe", 5, old=True),
               stop("2026-03-01 10:45:00", "WS1", "calc.exe", 5, 2700, old=True)]
        document = self.json_of([self.export(wf.wevtutil(old))])
        # No owner in five strings: the one unknown owner counts as one user.
        self.assertEqual(document["total"], figures(1, 2700, 2700, 2700, "10:00", "10:45", 1,
                                                    "10:00", (1, "10:00"), (1, "10:00")))

    def test_the_monitors_own_events_end_the_sessions_no_stop_ended(self):
        """WS1's monitor ends at 11:00 while editor.exe runs (unwatched, then end); WS2's is
        last heard of at its checkpoint at 10:45 and then vanishes."""
        events = [
            wf.monitor_event(wf.WATCH, "2026-03-01 09:00:00", "WS1", ["editor.exe"]),
            start("2026-03-01 10:00:00", "WS1", "editor.exe", 10),
            wf.instance(wf.UNWATCHED, "2026-03-01 11:00:00", "WS1", "editor.exe", 10, 3600),
            wf.monitor_event(wf.END, "2026-03-01 11:00:00", "WS1"),
            wf.monitor_event(wf.WATCH, "2026-03-01 09:00:00", "WS2", ["editor.exe"]),
            start("2026-03-01 10:30:00", "WS2", "editor.exe", 20),
            wf.monitor_event(wf.CHECKPOINT, "2026-03-01 10:45:00", "WS2"),
        ]
        document = self.json_of([self.export(wf.wevtutil(events))], "--by", "computer",
                                "--until", "2026-03-01 18:00")
        self.assertEqual([(g["computer"], g["runSeconds"], g["openSessions"])
                          for g in document["groups"]], [("WS1", 3600, 0), ("WS2", 900, 0)])
        self.assertEqual(document["unusableEntries"], 0)

    def test_events_that_are_not_the_monitors_are_skipped_and_counted(self):
        events = TWO_COMPUTERS + [
            wf.event(9, "2026-03-01 10:00:00", ["x"]),                    # no such id
            start("2026-03-01 10:00:00", "WS1", "editor.exe", "x"),      # no pid
            stop("2026-03-01 10:00:00", "WS1", "a.exe", 3, 10 ** 10),    # ran before 1970
            wf.event(1, "2026-03-01 10:00:00", ["a", "1", "WS1", "0", "line"],
                     provider="Other"),                                  # not Tarnweld's
        ]
        document = self.json_of([self.export(wf.wevtutil(events))])
        self.assertEqual(document["total"], TWO_COMPUTERS_FIGURES)
        self.assertEqual(document["unusableEntries"], 3)

    def test_one_monitor_id_on_two_computers_is_no_fault(self):
        """A copied image, or forged events: WS2's start carries the run id of WS1's monitor."""
        shared = wf.monitor_of("WS1")
        events = TWO_COMPUTERS[:2] + [start("2026-03-01 10:30:00", "WS2", "editor.exe", 20,
                                            monitor=shared)]
        result = self.report([self.export(wf.wevtutil(events))], "--json")
        self.assertEqual(json.loads(result.stdout)["total"]["sessions"], 2)

    def test_names_match_without_letter_case_as_on_both_systems(self):
        events = [start("2026-03-01 08:00:00", "WS1", "STRA\u1e9eE.EXE", 1),
                  stop("2026-03-01 08:10:00", "WS1", "STRA\u1e9eE.EXE", 1, 600),
                  start("2026-03-01 08:00:00", "WS1", "\u017fetup.exe", 2),
                  stop("2026-03-01 08:20:00", "WS1", "\u017fetup.exe", 2, 1200),
                  start("2026-03-01 08:00:00", "WS2", "other.exe", 3),
                  stop("2026-03-01 08:30:00", "WS2", "other.exe", 3, 1800)]
        path = self.export(wf.wevtutil(events))
        for program, run in (("stra\u00dfe.exe", 600), ("SETUP.EXE", 1200)):
            with self.subTest(program):
                document = self.json_of([path], "--program", program, "--computer", "ws1")
                self.assertEqual(document["total"]["runSeconds"], run)

    def test_an_export_cut_short_gives_the_events_before_the_cut_and_says_so(self):
        data = wf.wevtutil(TWO_COMPUTERS)
        cut = data.rindex(b"<Data>7200")  # inside the last stop
        result = self.report([self.export(data[:cut], "cut.xml")], "--json", check=False)
        self.assertEqual(result.returncode, 3, result.stderr)
        # WS2's start is the last that its monitor is heard of: its session ends there.
        document = json.loads(result.stdout)
        self.assertEqual((document["total"]["sessions"], document["total"]["openSessions"],
                          document["total"]["runSeconds"]), (2, 0, 3600))
        self.assertIn("cut.xml", result.stderr)
        self.assertIn("not well-formed XML", result.stderr)

    def test_the_table_and_a_missing_file(self):
        table = self.report([self.export(wf.wevtutil(TWO_COMPUTERS))]).stdout
        self.assertRegex(table, r"\neditor\.exe +2 +0 +3:00:00 +3:00:00 +2:00:00 +2026-03-01 10:00")
        missing = self.report([os.path.join(self.folder.name, "none.xml")], check=False)
        self.assertEqual(missing.returncode, 3)
        self.assertIn("could not read", missing.stdout)
        self.assertIn("none.xml: No such file", missing.stdout.replace(" whole", ""))

    def test_journal_and_trust_options_are_refused_beside_it(self):
        for arguments in (["--file", "x.journal"], ["-D", "/tmp"], ["--trust-anyone"]):
            with self.subTest(arguments):
                result = self.report(["x.xml"], *arguments, check=False)
                self.assertEqual(result.returncode, 2)
                self.assertIn("--windows-events", result.stderr)

    def test_the_fixtures_ids_and_strings_are_those_of_the_message_table(self):
        with open(MESSAGES, encoding="utf-8") as source:
            table = source.read()
        messages = {}
        for block in table.split("\nMessageId=")[1:]:
            number, rest = block.split("\n", 1)
            text = [line for line in rest.split("\n.\n")[0].split("\n") if "=" not in line]
            messages[int(number)] = "\n".join(text)
        self.assertLessEqual({wf.START, wf.STOP, wf.WATCH, wf.CHECKPOINT, wf.UNWATCHED, wf.END},
                             set(messages))
        samples = {
            wf.START: start("2026-03-01 10:00:00", "WS1", "a.exe", 1),
            wf.STOP: stop("2026-03-01 10:00:00", "WS1", "a.exe", 1, 5),
            wf.UNWATCHED: wf.instance(wf.UNWATCHED, "2026-03-01 10:00:00", "WS1", "a.exe", 1, 5),
            wf.WATCH: wf.monitor_event(wf.WATCH, "2026-03-01 10:00:00", "WS1", ["a.exe"]),
            wf.CHECKPOINT: wf.monitor_event(wf.CHECKPOINT, "2026-03-01 10:00:00", "WS1"),
            wf.END: wf.monitor_event(wf.END, "2026-03-01 10:00:00", "WS1"),
        }
        header = table[:table.index("MessageIdTypedef")]
        for event_id, sample in samples.items():
            with self.subTest(event_id):
                strings = sample.count("<Data>")
                inserts = [int(n) for n in re.findall(r"%(\d+)", messages[event_id])]
                self.assertLessEqual(max(inserts), strings)
                # Starts and stops carry every string the table's header names.
                if event_id in (wf.START, wf.STOP):
                    named = max(int(n) for n in re.findall(r"%(\d+)", header))
                    self.assertLessEqual(named, strings)
                    self.assertEqual(strings, 13, "the strings of EventModel.h")


def main():
    global BINARY, WINE, MESSAGES
    args = sys.argv[1:]
    for option in ("--binary", "--wine", "--messages"):
        if option in args:
            at = args.index(option)
            value = os.path.abspath(args[at + 1])
            del args[at:at + 2]
            if option == "--binary":
                BINARY = value
            elif option == "--wine":
                WINE = [os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..",
                                     "scripts", "wine-run"), value]
            else:
                MESSAGES = value
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
