"""The checker against logs of a simulated monitor that follows the tracker's rules: a faithful
log must pass, and each planted fault must be reported."""

import copy
import itertools
import math
import random
import unittest

from soak_check import check_run
from soak_names import Names
from soak_plan import make_plan

INTERVAL = 2.0
LAUNCH = 1000.0
NAMES = Names("abc")
WALL_OFFSET = 1_700_000_000.0 - 1000.0 + 86400 - 300  # the run crosses midnight UTC


def duration(seconds):
    return f"{seconds // 3600:02d}:{seconds // 60 % 60:02d}:{seconds % 60:02d}"


def make_truth(seed):
    """Children of a churn plan with pids ascending from a point near the top, so they wrap."""
    plan, stop_at = make_plan(seed, 150, int(INTERVAL * 1000))
    rng = random.Random(seed)
    pid = 32000
    truth = []
    for planned in plan:
        pid = pid + rng.randint(1, 40)
        if pid > 32768:
            pid -= 32768 - 300
        kind = NAMES.kinds[planned.key]
        start = LAUNCH + planned.start
        end = None if planned.survives else LAUNCH + planned.end
        truth.append({"key": planned.key, "name": kind.name, "watched": kind.watched,
                      "pattern": planned.pattern, "pid": pid, "spawn_lo": start,
                      "spawn_hi": start + 0.002, "spawn_wall": start + WALL_OFFSET,
                      "kill_lo": end, "reap_hi": end and end + 0.002,
                      "kill_wall": end and end + WALL_OFFSET})
    return truth, LAUNCH + stop_at


def simulate(truth, stop_sent, seed, starved, blind_refresh=None):
    """The tracker's steps, one refresh after another. A starved monitor wakes late, walks
    slowly and stalls between lines, now and then for longer than a period. The refresh
    numbered `blind_refresh` gets an empty process list."""
    rng = random.Random(seed)
    tracked = []  # dicts: name, pid, first, last
    idle = 0
    lines = []
    at = [0.0]  # the time of the next line
    stalled = [False]
    refresh = 0
    tracked_after = []  # per refresh, the instances tracked when it ended
    due = LAUNCH + 1.1 + INTERVAL

    def emit(clock, record, run, gap, kind):
        # Starved of processor time, a refresh may stall once between two lines.
        stall = 0.7 if starved and not stalled[0] and rng.random() < 0.03 else 0.0001
        stalled[0] = stalled[0] or stall > 0.1
        at[0] += stall
        lines.append({"mono": at[0], "wall": at[0] + WALL_OFFSET, "kind": kind,
                      "pid": record["pid"],
                      "text": f"{clock}\tSOAK PC-7\t{record['name']} ({record['pid']})\t"
                              f"{duration(run)}\t{duration(gap)}\n"})

    while due < stop_sent:
        # The timer as the stream front-end runs it: never before the last refresh ended,
        # due again a period later, or a period after now when a whole period was missed.
        late = rng.choice([0.001, 0.004, 0.02, 0.3, 0.9] if starved else [0.001, 0.004, 0.02])
        woke = max(at[0], due + (late if rng.random() < 0.3 else 0.002))
        due += INTERVAL
        if due <= woke:
            due = woke + INTERVAL
        tick = woke + 0.0005
        walk = tick + (rng.choices([0.004, 0.8, 2.3], weights=[94, 5, 1])[0] if starved
                       else rng.uniform(0.002, 0.03))
        stalled[0] = walk - due + INTERVAL > 1.0
        now = int(tick * 1000) & 0xFFFFFFFF
        snapshot = sorted((c["pid"], c["name"]) for c in truth
                          if c["spawn_hi"] <= walk and (c["kill_lo"] or math.inf) > walk
                          and refresh != blind_refresh)
        refresh += 1
        at[0] = walk + 0.001

        def clock_now():
            at[0] += 0.0001
            wall = at[0] + WALL_OFFSET
            return duration(int(wall) % 86400)

        def scan(clock):
            nonlocal idle
            restart = True
            while restart:
                restart = False
                for record in tracked:
                    if (record["pid"], record["name"]) not in snapshot:
                        emit(clock, record, (record["last"] - record["first"]) // 1000,
                             0, "stop")
                        tracked.remove(record)
                        idle = now if not tracked else 0
                        restart = True
                        break

        for watched in NAMES.watched:
            clock = clock_now()
            for pid, name in snapshot:
                if name.lower() != watched.lower():
                    continue
                known = next((r for r in tracked if (r["name"], r["pid"]) == (name, pid)), None)
                if known:
                    known["last"] = now
                else:
                    ref = max((r["last"] for r in tracked if r["name"] == name), default=0)
                    ref = ref or idle
                    tracked.append({"name": name, "pid": pid, "first": now, "last": now})
                    emit(clock, tracked[-1], 0, (now - ref) // 1000 if ref else 0,
                         "start")
                scan(clock)
        scan(clock)
        tracked_after.append({(r["name"], r["pid"]) for r in tracked})
    return lines, tracked_after


def simulated_run(seed, starved=False, blind_refresh=None):
    truth, stop_sent = make_truth(seed)
    lines, tracked_after = simulate(truth, stop_sent, seed, starved, blind_refresh)
    for child in truth:
        if child["kill_lo"] is None:
            child["kill_lo"], child["reap_hi"] = stop_sent + 1, stop_sent + 1.002
    return {"interval": int(INTERVAL * 1000), "watched": NAMES.watched,
            "computer": "SOAK PC-7", "arguments": [], "monitor_start": LAUNCH,
            "stop_sent": stop_sent, "monitor_end": stop_sent + 0.01, "exit_status": 0,
            "stderr": "", "truth": truth, "lines": lines, "tracked_after": tracked_after}


# Planted faults: each takes a faithful run, changes it, and names what the report must say.

def lines_of(record, kind, test=lambda line: True):
    return [i for i, line in enumerate(record["lines"]) if line["kind"] == kind and test(line)]


def child_of(record, line):
    return next(c for c in record["truth"]
                if c["pid"] == line["pid"] and c["name"] in line["text"])


def set_column(line, column, text):
    columns = line["text"].rstrip("\n").split("\t")
    columns[column] = text
    line["text"] = "\t".join(columns) + "\n"


def move(record, index, mono):
    line = record["lines"].pop(index)
    line["wall"] += mono - line["mono"]
    line["mono"] = mono
    record["lines"].append(line)
    record["lines"].sort(key=lambda line: line["mono"])


def next_refresh(record, mono):
    return next(line["mono"] for line in record["lines"] if line["mono"] > mono + 1.0)


def drop_stop(record):
    del record["lines"][lines_of(record, "stop")[3]]


def duplicate_start(record):
    start = record["lines"][lines_of(record, "start")[5]]
    twin = dict(start)
    record["lines"].append(twin)
    move(record, len(record["lines"]) - 1, next_refresh(record, start["mono"]))


def wrong_idle_gap(record):
    line = record["lines"][lines_of(record, "start", lambda l: not l["text"].endswith(
        "00:00:00\n"))[0]]
    seconds = int(line["text"][-3:-1]) + 2
    set_column(line, 4, f"00:00:{seconds:02d}")


def long_run_time(record):
    line = record["lines"][lines_of(record, "stop")[2]]
    set_column(line, 3, duration(int(line["text"].split("\t")[3][-2:]) + 2))


def swap_stops(record):
    stops = lines_of(record, "stop")
    for a, b in zip(stops, stops[1:]):
        if b == a + 1 and record["lines"][b]["mono"] - record["lines"][a]["mono"] < 0.1:
            lines = record["lines"]
            lines[a]["text"], lines[b]["text"] = lines[b]["text"], lines[a]["text"]
            lines[a]["pid"], lines[b]["pid"] = lines[b]["pid"], lines[a]["pid"]
            return
    raise AssertionError("no refresh with two stop lines")


def start_after_stops(record):
    """The start line that rightly led the stop lines of its refresh, moved after them."""
    lines = record["lines"]
    for i in lines_of(record, "start"):
        j = i
        while j + 1 < len(lines) and lines[j + 1]["kind"] == "stop" and (
                lines[j + 1]["mono"] - lines[i]["mono"] < 0.1):
            j += 1
        if j > i:
            times = [(line["mono"], line["wall"]) for line in lines[i:j + 1]]
            lines[i:j + 1] = lines[i + 1:j + 1] + [lines[i]]
            for line, (mono, wall) in zip(lines[i:j + 1], times):
                line["mono"], line["wall"] = mono, wall
            return
    raise AssertionError("no start line before a stop line")


def foreign_pid(record):
    line = record["lines"][7]
    line["text"] = line["text"].replace(f"({line['pid']})", "(1)")


def unwatched_name(record):
    gamma = next(c for c in record["truth"] if c["key"] == "gamma")
    line = record["lines"][7]
    line["text"] = line["text"].replace(line["text"].split("\t")[2],
                                        f"{gamma['name']} ({gamma['pid']})")


def cut_name(record):
    for line in record["lines"]:
        long = NAMES.kinds["long"].name
        if long in line["text"]:
            line["text"] = line["text"].replace(long, long[:15])
            return
    raise AssertionError("no long name")


def miss_long_instance(record):
    for child in record["truth"]:
        if child["watched"] and child["reap_hi"] - child["spawn_hi"] > 3 * INTERVAL:
            record["lines"] = [l for l in record["lines"] if child_of(record, l) is not child]
            return
    raise AssertionError("no long instance")


def late_stop(record):
    for index in lines_of(record, "stop"):
        line = record["lines"][index]
        if 0.5 < line["mono"] - child_of(record, line)["reap_hi"] < INTERVAL:
            move(record, index, next_refresh(record, line["mono"]) + 0.001)
            return
    raise AssertionError("no stop line clear of its end")


def late_start(record):
    for index in lines_of(record, "start"):
        child = child_of(record, record["lines"][index])
        seen_after = record["lines"][index]["mono"] - child["spawn_hi"]
        if child["reap_hi"] - child["spawn_hi"] > 4 * INTERVAL and 0.5 < seen_after < INTERVAL:
            move(record, index, next_refresh(record, record["lines"][index]["mono"]) + 0.001)
            return
    raise AssertionError("no long instance")


def stop_of_survivor(record):
    survivor = next(c for c in record["truth"] if c["pattern"] == "survivor")
    start = next(l for l in record["lines"] if child_of(record, l) is survivor)
    stop = dict(start)
    set_column(stop, 3, "00:00:02")
    record["lines"].append(stop)
    move(record, len(record["lines"]) - 1, start["mono"] + INTERVAL)


def wrong_computer(record):
    set_column(record["lines"][3], 1, "elsewhere")


def wrong_clock(record):
    line = record["lines"][9]
    hour = int(line["text"][:2])
    line["text"] = f"{(hour + 1) % 24:02d}" + line["text"][2:]


def hang(record):
    record["exit_status"] = None


FAULTS = [
    (drop_stop, "no stop line"),
    (duplicate_start, "at most a start and a stop"),
    (wrong_idle_gap, "idle gap"),
    (long_run_time, "run time"),
    (swap_stops, "list order"),
    (start_after_stops, "before the stop lines"),
    (foreign_pid, "no process of the soak"),
    (unwatched_name, "nobody watches"),
    (cut_name, "nobody watches"),
    (miss_long_instance, "no line"),
    (late_stop, "refresh late"),
    (late_start, "refresh late"),
    (stop_of_survivor, "still ran"),
    (wrong_computer, "names computer"),
    (wrong_clock, "time"),
    (hang, "did not end"),
]


class CheckerTest(unittest.TestCase):
    def test_faithful_logs_pass(self):
        for seed, starved in itertools.product(range(6), (False, True)):
            with self.subTest(seed=seed, starved=starved):
                result = check_run(simulated_run(seed, starved))
                self.assertEqual(result.failures, [])
                self.assertGreater(result.counts["stop lines"], 20)
                self.assertGreater(result.counts["idle gap, since the list became empty"], 0)
                self.assertGreater(result.counts["refreshes with starts and stops"], 0)

    def test_planted_faults_are_reported(self):
        """On a monitor that keeps time; a starved one leaves timing faults to notes."""
        faithful = simulated_run(3)
        for fault, expected in FAULTS:
            with self.subTest(fault=fault.__name__):
                record = copy.deepcopy(faithful)
                fault(record)
                failures = check_run(record).failures
                self.assertTrue(any(expected in text for text in failures),
                                f"{expected!r} not among {failures}")

    def test_a_refresh_blind_to_every_process_is_reported(self):
        """An empty process list taken for the truth ends instances that still run."""
        tracked_after = simulated_run(3)["tracked_after"]
        spanning = [k for k in range(1, 60) if tracked_after[k - 1] & tracked_after[k + 1]]
        self.assertGreater(len(spanning), 10)
        for refresh in spanning:
            with self.subTest(refresh=refresh):
                failures = check_run(simulated_run(3, blind_refresh=refresh)).failures
                self.assertTrue(any("stop line while it still ran" in text
                                    for text in failures), failures)


if __name__ == "__main__":
    unittest.main()
