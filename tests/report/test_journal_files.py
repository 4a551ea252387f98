"""tarnweld-report's own reading of journal files (-D and --file), on files that
systemd-journal-remote wrote in each of its formats, on one it is still writing, and on damaged
and forged ones: the answers are those of the journal's own library (--jobs 0), and what cannot
be read is said, never a crash."""

import json
import os
import shutil
import struct
import subprocess
import sys
import tempfile
import time
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journal_fixture as jf  # noqa: E402
from journal_fixture import entry  # noqa: E402

BINARY = None  # set by main() from --binary

# Longer than the journal's threshold for compressing a field (512 bytes).
LONG_PROGRAM = "long-" + "x" * 1200
LONG_USER = "u" * 700

# The header's fields that the tests read or forge, by offset.
COMPACT_FLAG = 1 << 4
TAIL_OBJECT = 136
ENTRY_COUNT = 152


def entries():
    """A day of two workstations' sessions, one with names long enough to be compressed."""
    monitor = jf.Monitor("m1", "WS1", "2026-03-01 07:00:00")
    monitor.watch("2026-03-01 08:00:00", ["editor", LONG_PROGRAM], until="2026-03-01 12:00:00")
    monitor.start("2026-03-01 08:10:00", "editor", 10, "2026-03-01 08:09:59", "ann", 1000)
    monitor.start("2026-03-01 08:20:00", LONG_PROGRAM, 11, "2026-03-01 08:19:58", LONG_USER,
                  1001)
    monitor.stop("2026-03-01 09:10:00", "editor", 10, "2026-03-01 08:09:59", 3600)
    monitor.stop("2026-03-01 10:20:00", LONG_PROGRAM, 11, "2026-03-01 08:19:58", 7200)
    monitor.end("2026-03-01 12:00:00")
    rows = [e for e in monitor.entries]
    for i in range(60):
        rows.append((jf.seconds("2026-03-01 13:00:00") * 1000000 + i,
                     entry(jf.seconds("2026-03-01 13:00:00") + i * 60,
                           "start" if i % 2 == 0 else "stop", "WS2", "browser", 100 + i // 2,
                           run=55)))
    rows.sort(key=lambda e: e[0])
    return [data for _, data in rows]


def write(path, data, compact=True, keyed=True, compress=False):
    if os.path.exists(path):
        os.remove(path)
    environment = dict(os.environ, SYSTEMD_JOURNAL_COMPACT="1" if compact else "0",
                       SYSTEMD_JOURNAL_KEYED_HASH="1" if keyed else "0")
    subprocess.run([jf.REMOTE, "--output=" + path, "--compress=" + ("yes" if compress else "no"),
                    "--seal=no", "-"], input=b"".join(data), check=True, env=environment,
                   stderr=subprocess.DEVNULL)


def header(path, at):
    with open(path, "rb") as f:
        f.seek(at)
        return struct.unpack("<Q", f.read(8))[0]


def last_entry(path):
    """Where the file's last entry object begins, walking its objects from the header on."""
    with open(path, "rb") as f:
        data = f.read()
    at, tail, last = header(path, 88), header(path, TAIL_OBJECT), None
    while at <= tail:
        kind, size = data[at], struct.unpack("<Q", data[at + 8:at + 16])[0]
        last = at if kind == 3 else last
        at += (size + 7) // 8 * 8
    return last


def data_object(path, payload):
    """Where the data object holding payload begins, and whether the file is compact."""
    with open(path, "rb") as f:
        data = f.read()
    compact = struct.unpack("<I", data[12:16])[0] & COMPACT_FLAG != 0
    return data.index(payload) - (72 if compact else 64), compact


def forge(path, at, value):
    with open(path, "r+b") as f:
        f.seek(at)
        f.write(struct.pack("<Q", value))


class JournalFiles(unittest.TestCase):
    def setUp(self):
        self.folder = tempfile.mkdtemp()

    def tearDown(self):
        shutil.rmtree(self.folder)

    def path(self, name):
        return os.path.join(self.folder, name + ".journal")

    def run_report(self, files, *arguments):
        command = [BINARY] + [a for f in files for a in ("--file", f)]
        command += ["--json", "--sessions", "--until", "2026-03-02"] + list(arguments)
        return subprocess.run(command, capture_output=True, text=True, timeout=60)

    def answer(self, files, *arguments):
        result = self.run_report(files, *arguments)
        self.assertIn(result.returncode, (0, 3), result.stderr)
        return json.loads(result.stdout)

    def test_every_format_reads_as_the_journal_reads_it(self):
        data = entries()
        for name, options in {
            "regular, Jenkins hashes": {"compact": False, "keyed": False},
            "regular, keyed hashes": {"compact": False},
            "compact": {},
            "compact, compressed": {"compress": True},
            "regular, compressed": {"compact": False, "compress": True},
        }.items():
            with self.subTest(name):
                path = self.path(name.replace(", ", "-").replace(" ", "-"))
                write(path, data, **options)
                document = self.answer([path])
                self.assertEqual(document, self.answer([path], "--jobs", "0"))
                self.assertTrue(document["complete"])
                self.assertEqual(document["entriesRead"], len(data))
                sessions = {(s["program"], s.get("user")) for s in document["sessions"]}
                self.assertIn((LONG_PROGRAM, LONG_USER), sessions)
                self.assertEqual(document["total"]["sessions"], 32)

    def test_the_same_entries_in_files_of_two_formats_count_once(self):
        data = entries()
        regular, compact = self.path("regular"), self.path("compact")
        write(regular, data, compact=False, keyed=False)
        write(compact, data, compress=True)
        once = self.answer([regular])
        both = self.answer([regular, compact])
        self.assertEqual(both["sessions"], once["sessions"])
        self.assertEqual(both["duplicateEntries"], 0)
        self.assertEqual(both, self.answer([regular, compact], "--jobs", "0"))

    def test_a_file_still_being_written(self):
        """systemd-journal-remote keeps its file open and online: what it has written so far
        is read, as the journal's library reads it, and more once more is written."""
        data = entries()
        path = self.path("online")
        writer = subprocess.Popen([jf.REMOTE, "--output=" + path, "--compress=no", "--seal=no",
                                   "-"], stdin=subprocess.PIPE, stderr=subprocess.DEVNULL)
        try:
            for count in (40, len(data)):
                before = 0 if count == 40 else 40
                writer.stdin.write(b"".join(data[before:count]))
                writer.stdin.flush()
                deadline = time.monotonic() + 60
                while not (os.path.exists(path) and os.path.getsize(path) >= 160 and
                           header(path, ENTRY_COUNT) == count):
                    self.assertLess(time.monotonic(), deadline, "the writer wrote nothing")
                    time.sleep(0.02)
                document = self.answer([path])
                self.assertEqual(document["entriesRead"], count)
                self.assertEqual(document, self.answer([path], "--jobs", "0"))
        finally:
            writer.stdin.close()
            writer.wait()

    def test_a_file_cut_short_reads_what_is_whole(self):
        """Cut inside its last entry: every entry before is read, and the cut is said."""
        data = entries()
        path = self.path("cut")
        write(path, data)
        with open(path, "r+b") as f:
            f.truncate(last_entry(path) + 24)
        result = self.run_report([path])
        self.assertEqual(result.returncode, 3, result.stderr)
        document = json.loads(result.stdout)
        self.assertEqual(document["entriesRead"], len(data) - 1)
        self.assertTrue(document["problems"][0]["reason"].startswith("cut short"),
                        document["problems"])

    def test_a_file_cut_short_while_it_is_read(self):
        """Cut under the reader's mapping, at moments spread over the reading: the reading
        process may die of it (SIGBUS), the report never does, and says what it could not
        read."""
        data = [jf.entry(jf.seconds("2026-03-01 08:00:00") + i, "start", "WS1", "editor",
                         1000 + i) for i in range(6000)]
        whole = self.path("whole")
        write(whole, data, compact=False, keyed=False)
        path = self.path("cut-while-read")
        said = set()
        for attempt in range(12):
            with self.subTest(attempt=attempt):
                shutil.copyfile(whole, path)
                report = subprocess.Popen([BINARY, "--file", path, "--json"],
                                          stdout=subprocess.PIPE, stderr=subprocess.PIPE,
                                          text=True)
                time.sleep(attempt * 0.002)
                os.truncate(path, 4096)
                out, err = report.communicate(timeout=60)
                self.assertIn(report.returncode, (0, 3), err)
                if report.returncode == 3:
                    problems = json.loads(out)["problems"]
                    self.assertTrue(problems, out)
                    said.update(problem["reason"].split(":")[0] for problem in problems)
        self.assertTrue(said, "no cut seen in any attempt")

    def test_forged_offsets_are_not_followed(self):
        """References that lead out of the file, into the middle of an object, to an object
        of another kind or round in a loop: the report ends, says what it could, and reads
        every entry that the forgery leaves reachable."""
        data = entries()
        clean = self.path("clean")
        write(clean, data)
        whole = self.answer([clean])
        stop, compact = data_object(clean, b"TARNWELD_EVENT=stop")
        start, _ = data_object(clean, b"TARNWELD_EVENT=start")
        size = os.path.getsize(clean)
        forgeries = {
            # The stop value's first entry and its array of the others.
            "an entry beyond the file's end": [(stop + 40, size + 4096)],
            "an entry inside another object": [(stop + 40, stop + 8)],
            "an array that is a data object": [(stop + 48, start)],
            "an array beyond what is written": [(stop + 48, header(clean, TAIL_OBJECT) + 64)],
            "more entries than there are": [(stop + 56, 2 ** 63)],
            # The field's list of values, from one to the next.
            "a list of values that loops": [(stop + 32, stop), (start + 32, stop)],
            # The header: the field table, the end of what is written, the last entry.
            "a field table beyond the file": [(120, size * 2)],
            "objects beyond the file's end": [(TAIL_OBJECT, 2 ** 64 - 8)],
            "a header and arena whose sizes wrap around": [(88, 2 ** 64 - 8), (96, 16)],
            "no entry written yet": [(160, 0)],
        }
        for name, writes in forgeries.items():
            with self.subTest(name):
                path = self.path("forged")
                shutil.copyfile(clean, path)
                for at, value in writes:
                    forge(path, at, value)
                result = self.run_report([path])
                self.assertIn(result.returncode, (0, 3), result.stderr)
                document = json.loads(result.stdout)
                # Said of the file, not of a reading process that it ended.
                self.assertEqual({p["file"] for p in document["problems"]} - {path}, set())
                self.assertLessEqual(document["entriesRead"], whole["entriesRead"])
                sessions = {json.dumps(s, sort_keys=True) for s in document["sessions"]}
                known = {json.dumps(s, sort_keys=True) for s in whole["sessions"]}
                if name.startswith("an entry") or name.startswith("an array"):
                    # Only the stops are lost: every start is still read.
                    self.assertEqual(document["total"]["sessions"], whole["total"]["sessions"])
                elif not name.startswith("a list"):
                    self.assertTrue(sessions <= known or document["entriesRead"] == 0)
        self.assertTrue(compact)


if __name__ == "__main__":
    jf.main(sys.modules[__name__])
