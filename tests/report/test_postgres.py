"""tarnweld-report's PostgreSQL store on a server of the test's own (Debian's postgresql:
initdb and pg_ctl in a temporary folder, as an unprivileged user, on a unix socket): the
fixtures loaded with --store give the same answers with --from as from their journal files."""

import glob
import json
import os
import pwd
import random
import shutil
import subprocess
import sys
import tempfile
import unittest

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
import journal_fixture as jf  # noqa: E402
import test_report  # noqa: E402
from journal_fixture import entry, seconds  # noqa: E402

BINARY = None  # set by main() from --binary
SERVER_BIN = None


def as_server_user(command, **kwargs):
    """Runs a server command as nobody when the test runs as root (PostgreSQL refuses root)."""
    if os.geteuid() == 0:
        command = ["runuser", "-u", "nobody", "--"] + command
    return subprocess.run(command, check=True, capture_output=True, **kwargs)


class Postgres(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = tempfile.mkdtemp()
        os.chmod(cls.folder, 0o755)
        cls.data = os.path.join(cls.folder, "data")
        cls.socket = os.path.join(cls.folder, "socket")
        os.mkdir(cls.socket)
        if os.geteuid() == 0:
            nobody = pwd.getpwnam("nobody")
            os.chown(cls.folder, nobody.pw_uid, nobody.pw_gid)
            os.chown(cls.socket, nobody.pw_uid, nobody.pw_gid)
        as_server_user([os.path.join(SERVER_BIN, "initdb"), "-D", cls.data, "-U", "tarnweld",
                        "--auth=trust", "-E", "UTF8", "--no-sync"])
        as_server_user([os.path.join(SERVER_BIN, "pg_ctl"), "-D", cls.data, "-w", "-l",
                        os.path.join(cls.folder, "server.log"), "-o",
                        "-k %s -c listen_addresses='' -F" % cls.socket, "start"])
        cls.url = "host=%s dbname=postgres user=tarnweld" % cls.socket

    @classmethod
    def tearDownClass(cls):
        subprocess.run((["runuser", "-u", "nobody", "--"] if os.geteuid() == 0 else []) +
                       [os.path.join(SERVER_BIN, "pg_ctl"), "-D", cls.data, "-m", "immediate",
                        "stop"], capture_output=True)
        shutil.rmtree(cls.folder)

    def setUp(self):
        self.sql("DROP SCHEMA IF EXISTS tarnweld CASCADE")

    def sql(self, statement):
        result = subprocess.run(["psql", "-X", "-q", "-t", "-A", "-v", "ON_ERROR_STOP=1",
                                 self.url, "-c", statement],
                                check=True, capture_output=True, text=True)
        return result.stdout.strip()

    def journal(self, entries, name="fixture"):
        path = os.path.join(self.folder, name + ".journal")
        jf.write_journal(path, entries)
        return path

    def report(self, *arguments, check=True, env=None):
        return subprocess.run([BINARY] + list(arguments), capture_output=True, text=True,
                              check=check, env=env)

    def answers(self, *arguments, env=None):
        """The document without the counts of what was read, which a database holds no more."""
        document = json.loads(self.report(*arguments, "--json", "--sessions", env=env).stdout)
        for key in ("entriesRead", "unusableEntries", "duplicateEntries", "untrustedEntries",
                    "problems"):
            document.pop(key, None)
        return document

    def test_every_fixture_answers_the_same_from_the_database(self):
        for name, (entries, arguments, *_) in test_report.CASES.items():
            with self.subTest(name):
                self.sql("DROP SCHEMA IF EXISTS tarnweld CASCADE")
                if "--until" not in arguments:
                    arguments = arguments + ["--until", "2026-03-03"]
                path = self.journal(entries)
                journal = self.answers("--file", path, "--store", self.url, *arguments)
                self.assertEqual(self.answers("--from", self.url, *arguments), journal)

    def test_loading_again_keeps_each_entry_once(self):
        entries = test_report.CASES["two computers overlapping: peak 2 at the later start"][0]
        first = self.journal(entries[:4], "first")
        both = self.journal(entries, "both")
        self.report("--file", first, "--store", self.url)
        self.assertEqual(self.sql("SELECT count(*) FROM tarnweld.entries"), "4")
        for _ in range(2):
            # A timer loads again and again: nothing to say when all went well.
            self.assertEqual(self.report("--file", both, "--store", self.url).stderr, "")
        self.assertEqual(self.sql("SELECT count(*) FROM tarnweld.entries"), "6")
        self.assertEqual(self.sql("SELECT count(*) FROM tarnweld.entries_2026_03"), "6")
        self.assertEqual(self.answers("--from", self.url, "--until", "2026-03-03"),
                         self.answers("--file", both, "--until", "2026-03-03"))

    def test_a_load_resumes_where_the_last_one_ended(self):
        """A second load of a journal file that has grown reads only its new entries; the
        database then answers for the whole file."""
        entries = test_report.CASES["two computers overlapping: peak 2 at the later start"][0]
        path = self.journal(entries[:4], "growing")
        first = json.loads(self.report("--file", path, "--store", self.url, "--json").stdout)
        self.assertEqual(first["entriesRead"], 4)
        self.assertEqual(self.sql("SELECT count(*) FROM tarnweld.sources"), "1")
        # systemd-journal-remote appends to a file that is there.
        subprocess.run([jf.REMOTE, "--output=" + path, "--compress=no", "--seal=no", "-"],
                       input=b"".join(entries[4:]), check=True, stderr=subprocess.DEVNULL)
        second = json.loads(self.report("--file", path, "--store", self.url, "--json").stdout)
        self.assertEqual(second["entriesRead"], 2)
        self.assertEqual(self.sql("SELECT count(*) FROM tarnweld.entries"), "6")
        self.assertEqual(self.answers("--from", self.url, "--until", "2026-03-03"),
                         self.answers("--file", path, "--until", "2026-03-03"))

    def test_names_keep_their_bytes(self):
        computer = {"TARNWELD_COMPUTER": b"WS\xff\x1b"}
        path = self.journal([
            entry("2026-03-01 10:00:00", "start", "WS", "a,b\nc'\\", 2, fields=computer),
            entry("2026-03-01 11:00:00", "stop", "WS", "a,b\nc'\\", 2, 3600, fields=computer)])
        journal = self.answers("--file", path, "--store", self.url)
        self.assertEqual(self.answers("--from", self.url)["sessions"],
                         journal["sessions"])
        self.assertEqual(journal["sessions"][0]["computer"], "WS\\xff\\x1b")

    def test_a_crowd_of_sessions_and_a_server_that_takes_no_writes(self):
        """Sessions that touch and overlap within a second, on three computers, of two users
        and of unknown owners, across midnight: the figures the database works out are the
        report's own, and a standby, which takes no table, leaves them to the report."""
        rng = random.Random(7)
        entries = []
        for pid in range(1, 200):
            computer = "WS%d" % rng.randrange(3)
            program = rng.choice(["cad", "viewer"])
            owner = rng.choice([{"TARNWELD_USER": "ann"}, {"TARNWELD_USER": "bob"}, {}])
            start = seconds("2026-03-01 23:00:00") + rng.randrange(0, 7200, 30)
            run = rng.randrange(0, 1800, 30)
            entries.append((start, entry(start, "start", computer, program, pid, fields=owner)))
            entries.append((start + run, entry(start + run, "stop", computer, program, pid, run,
                                               fields=owner)))
        path = self.journal([text for _, text in sorted(entries, key=lambda e: e[0])])
        self.report("--file", path, "--store", self.url)
        standby = dict(os.environ, PGOPTIONS="-c default_transaction_read_only=on")
        for grouping in ("computer,program", "user", "day,program", "month,user,computer"):
            with self.subTest(grouping):
                arguments = ["--by", grouping, "--until", "2026-03-03"]
                journal = self.answers("--file", path, *arguments)
                self.assertEqual(self.answers("--from", self.url, *arguments), journal)
                self.assertEqual(self.answers("--from", self.url, *arguments, env=standby),
                                 journal)

    def test_failures_say_why(self):
        result = self.report("--from", "host=%s/none dbname=postgres" % self.folder, check=False)
        self.assertEqual(result.returncode, 1)
        self.assertIn("tarnweld-report: cannot reach the database: connection to server on "
                      "socket", result.stderr)
        self.assertIn("No such file or directory", result.stderr)
        for url in ("postgresql://tarnweld:secret@localhost/postgres",
                    self.url + " password=secret"):
            with self.subTest(url):
                result = self.report("--from", url, check=False)
                self.assertEqual(result.returncode, 1)
                self.assertIn("a password in the connection string is refused", result.stderr)
                self.assertNotIn("secret", result.stderr)
        result = self.report("--from", self.url, check=False)
        self.assertEqual(result.returncode, 3)
        self.assertIn("tarnweld.entries", result.stdout + result.stderr)
        result = self.report("--from", self.url, "-D", self.folder, check=False)
        self.assertEqual(result.returncode, 2)


def main():
    global BINARY, SERVER_BIN
    args = sys.argv[1:]
    if "--binary" in args:
        at = args.index("--binary")
        BINARY = os.path.abspath(args[at + 1])
        del args[at:at + 2]
    initdb = sorted(glob.glob("/usr/lib/postgresql/*/bin/initdb"))
    if not initdb or not shutil.which("psql"):
        print("SKIP: no PostgreSQL server (Debian package postgresql)")
        sys.exit(77)
    if not os.access(jf.REMOTE, os.X_OK):
        print("SKIP: no %s (Debian package systemd-journal-remote)" % jf.REMOTE)
        sys.exit(77)
    SERVER_BIN = os.path.dirname(initdb[-1])
    test_report.BINARY = BINARY
    unittest.main(argv=[sys.argv[0]] + args, verbosity=2)


if __name__ == "__main__":
    main()
