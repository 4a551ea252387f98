"""Checks the lines of one soak run against the truth of what ran.

The refresh instants are not printed. The timer is periodic, so lines are grouped by the
period they arrive in, and each refresh's lateness after its due time bounds its tick from
below; the arrival of its first line bounds it from above (the tick is read before the walk of
/proc, and the walk ends before any line is written). Every check holds for any tick inside
those windows: a fault is reported only where no timing inside them explains the line.

The monitor runs at idle priority. Starved of processor time, a refresh may come a whole
period late and look punctual; where such starvation was seen, findings that only hold if it
did not happen are checked again with refreshes bounded by their order alone, and those that
then vanish become notes.
"""

import math
import re
from dataclasses import dataclass, field

from soak_names import pass_index

LINE = re.compile(r"^(\d\d):(\d\d):(\d\d)\t(.*)\t(.*) \((\d+)\)\t(\d{2,}):(\d\d):(\d\d)\t"
                  r"(\d{2,}):(\d\d):(\d\d)\n$")


@dataclass
class Line:
    number: int
    mono: float
    wall: float
    text: str
    clock: int = 0  # seconds of the UTC day
    computer: str = ""
    name: str = ""
    pid: int = 0
    run: int = 0
    gap: int = 0
    group: int = -1
    kind: str = ""  # "start" or "stop", from the order of the lines of its instance
    instance: int | None = None


@dataclass
class Group:
    """The lines of one refresh and what bounds its tick."""
    lines: list
    first: float
    last: float
    late: float = 0.0  # arrival of the first line after the timer was due
    low: float = 0.0  # the tick of this refresh lies in [low, high]
    high: float = 0.0
    prev_low: float = 0.0  # and the tick of the refresh before it in [prev_low, prev_high]
    prev_high: float = 0.0
    has_prev: bool = False


@dataclass
class Result:
    failures: list = field(default_factory=list)
    notes: list = field(default_factory=list)
    counts: dict = field(default_factory=dict)

    def fail(self, text):
        self.failures.append(text)

    def count(self, key, by=1):
        self.counts[key] = self.counts.get(key, 0) + by


def seconds(h, m, s):
    return int(h) * 3600 + int(m) * 60 + int(s)


def clock_text(second_of_day):
    second_of_day %= 86400
    return f"{second_of_day // 3600:02d}:{second_of_day // 60 % 60:02d}:{second_of_day % 60:02d}"


def whole_seconds(low_ms, high_ms):
    """The truncated whole seconds of a tick difference known to lie in [low_ms, high_ms]."""
    return max(0, math.floor(low_ms / 1000)), max(0, math.floor(high_ms / 1000))


class Checker:
    def __init__(self, record, cautious=False):
        self.record = record
        # Cautious: any refresh may have come a whole period late.
        self.cautious = cautious
        self.interval = record["interval"] / 1000.0
        self.slack = 0.1 * self.interval  # longest walk of /proc assumed for a punctual refresh
        self.margin = 0.02  # clock reading and scheduling noise of the soak itself
        self.truth = record["truth"]
        self.result = Result()
        self.lines = []
        self.groups = []
        self.ambiguous = set()

    # Lines

    def parse(self):
        for number, raw in enumerate(self.record["lines"]):
            line = Line(number, raw["mono"], raw["wall"], raw["text"])
            match = LINE.match(line.text)
            if not match:
                self.result.fail(f"line {number + 1} is not a log line: {line.text!r}")
                continue
            g = match.groups()
            line.clock = seconds(*g[0:3])
            line.computer, line.name, line.pid = g[3], g[4], int(g[5])
            line.run, line.gap = seconds(*g[6:9]), seconds(*g[9:12])
            self.lines.append(line)
            if line.computer != self.record["computer"]:
                self.result.fail(f"line {number + 1} names computer {line.computer!r}: "
                                 f"{line.text!r}")
        self.result.count("lines", len(self.lines))

    def attribute(self):
        """Ties each line to the child with its exact name and pid that lived around it."""
        by_pair = {}
        for index, child in enumerate(self.truth):
            by_pair.setdefault((child["name"], child["pid"]), []).append(index)
        for indices in by_pair.values():
            for earlier, later in zip(indices, indices[1:]):
                end = self.truth[earlier]["reap_hi"] or math.inf
                if self.truth[later]["spawn_lo"] - end < 3 * self.interval:
                    # The monitor may rightly take the two for one instance.
                    self.ambiguous.update((earlier, later))
        for line in self.lines:
            if pass_index(line.name, self.record["watched"]) is None:
                self.result.fail(f"line {line.number + 1} is for a name nobody watches: "
                                 f"{line.text!r}")
            candidates = [i for i in by_pair.get((line.name, line.pid), [])
                          if self.truth[i]["spawn_lo"] <= line.mono]
            if not candidates:
                self.result.fail(f"line {line.number + 1} is for no process of the soak: "
                                 f"{line.text!r}")
                continue
            line.instance = candidates[-1]
        lines_of = {}
        for line in self.lines:
            if line.instance is not None:
                lines_of.setdefault(line.instance, []).append(line)
        for own in lines_of.values():
            for position, line in enumerate(own):
                line.kind = "start" if position % 2 == 0 else "stop"
        self.lines_of = lines_of

    # Refreshes

    def group(self):
        """Each refresh runs in the period after its timer was due, so lines are grouped by
        period; a line whose pass began before the line ahead of it was written stays with
        that line's refresh however long it was held up. No refresh writes two lines for one
        instance."""
        self.fit_period()
        for line in self.lines:
            previous = self.groups[-1].lines[-1] if self.groups else None
            if previous and (self.period_of(line) == self.period_of(previous) or
                             (line.clock - math.floor(previous.wall)) % 86400 > 43200) and all(
                    (l.name, l.pid) != (line.name, line.pid) for l in self.groups[-1].lines
            ) and not self.happened_after(line, self.groups[-1].first) and not (
                    self.cautious and self.breaks_order(self.groups[-1].lines, line)):
                self.groups[-1].lines.append(line)
                self.groups[-1].last = line.mono
            else:
                self.groups.append(Group([line], line.mono, line.mono,
                                         (line.mono - self.phase) % self.interval))
            line.group = len(self.groups) - 1
        lates = sorted(g.late for g in self.groups) or [0.0]
        self.late_bound = max(lates[-1], self.slack)
        self.result.counts["refreshes with lines"] = len(self.groups)
        # Shown against the typical refresh rather than against the cautious phase.
        shown = [round(1000 * max(0.0, x - self.lead)) for x in lates]
        self.result.counts["median lateness ms"] = shown[len(shown) // 2]
        self.result.counts["largest lateness ms"] = shown[-1]
        late = sum(1 for x in lates if x > self.slack)
        if late:
            self.result.notes.append(f"{late} refreshes wrote their first line more than "
                                     f"{self.slack * 1000:.0f} ms after the timer was due")
        very_late = sum(1 for x in lates if x > 0.5 * self.interval)
        if very_late:
            self.result.notes.append(
                f"{very_late} refreshes wrote their first line more than half a period late; "
                "one whose lines come a whole period late cannot be told from the next, so "
                "a failure beside one may be a wrong grouping")
        if self.phase_moved():
            self.result.notes.append("the timer's phase may have moved (a refresh a whole "
                                     "period late): lines may be grouped into refreshes wrongly")
        self.bound_ticks()

    def happened_after(self, line, moment):
        """Whether the start or end a line reports came after a moment; then a walk finished
        before that moment cannot have found it."""
        if line.instance is None:
            return False
        born_lo, _, dies_lo, _ = self.life(self.truth[line.instance])
        event = born_lo if line.kind == "start" else dies_lo
        return event > moment

    def breaks_order(self, lines, line):
        """Whether a line cannot follow the lines of its refresh so far: a stop after a start
        that is not the refresh's first line, or a start before one written ahead of it."""
        starts = [l for l in lines if l.kind == "start"]
        if line.kind == "stop":
            return any(l.kind == "start" for l in lines[1:])
        return bool(starts) and self.order_key(line.name, line.pid) < self.order_key(
            starts[-1].name, starts[-1].pid)

    def phase_moved(self):
        """After a refresh a whole period late the timer keeps the new phase: the refreshes
        that follow are all late by about the same amount."""
        run = 0
        for previous, g in zip(self.groups, self.groups[1:]):
            steady = (g.late > self.slack and abs(g.late - previous.late) < 0.05 and
                      self.period_of(g.lines[0]) == self.period_of(previous.lines[0]) + 1)
            run = run + 1 if steady else 0
            if run >= 3:
                return True
        return False

    def period_of(self, line):
        return math.floor((line.mono - self.phase) / self.interval)

    def fit_period(self):
        """The phase of the timer: where the first lines of bursts crowd together, at their
        earliest."""
        firsts = [line.mono for previous, line in zip([None] + self.lines, self.lines)
                  if previous is None or line.mono - previous.mono > 0.25 * self.interval]
        self.phase = firsts[0] if firsts else 0.0
        self.lead = 0.0
        if not firsts:
            return
        period = self.interval
        residues = sorted((first - self.phase) % period for first in firsts)
        wrapped = residues + [r + period for r in residues]
        best, phase = -1, 0.0
        for i, r in enumerate(residues):
            j = i
            while j < len(wrapped) and wrapped[j] <= r + 0.05 * period:
                j += 1
            if j - i > best:
                best, phase = j - i, r
        lead = 0.05 * period
        phase += min(0.0, min(((first - self.phase - phase + lead) % period) - lead
                              for first in firsts))
        # A refresh may come a little sooner after its due time than any burst seen.
        self.lead = 0.02 * period
        self.phase += phase - self.lead

    def bound_ticks(self):
        launch = self.record["monitor_start"]
        for number, g in enumerate(self.groups):
            previous = self.groups[number - 1] if number > 0 else None
            after = previous.last if previous else launch
            due = g.first - g.late
            g.high = g.first
            # The first refresh comes one period after the window opened, which takes the
            # clock-speed measurement of up to about a second.
            g.has_prev = (previous is not None and due - self.groups[0].first >= 0.5 *
                          self.interval) or due - launch >= 2 * self.interval + 2.0
            # The refresh before is the previous one with lines when that came one period
            # earlier and ended before this one was due; one that ended later may have been
            # followed at once by a refresh without lines.
            adjacent = previous and abs(due - self.interval - (previous.first - previous.late)) < (
                0.5 * self.interval) and previous.last < due
            if self.cautious or (not adjacent and self.starved_near(g)):
                # A refresh starved of processor time may have come a whole period late or
                # walked for longer than a period, and a refresh without lines may have run
                # at once after it; then only the order of refreshes bounds them.
                g.low = after - self.margin
                g.prev_low = previous.low if previous else launch - self.interval
                g.prev_high = g.high
                continue
            g.low = max(after, g.first - max(g.late, self.slack)) - self.margin
            # The timer is due one period after the due time of the refresh before, or one
            # period after that refresh ran when it ran a whole period late.
            g.prev_low = g.first - max(g.late, self.slack) - self.interval - self.margin
            g.prev_high = due - self.interval + self.late_bound + self.margin
            if adjacent:
                g.prev_low, g.prev_high = max(g.prev_low, previous.low), previous.high

    def starved_near(self, g):
        """Whether refreshes around this one came late enough that one may have come a whole
        period late."""
        return any(h.late > 0.25 * self.interval for h in self.groups
                   if abs(h.first - g.first) <= 5 * self.interval)

    # Instances

    def check_instances(self):
        for index, child in enumerate(self.truth):
            own = self.lines_of.get(index, [])
            if not child["watched"]:
                continue
            self.result.count("watched processes")
            if index in self.ambiguous:
                self.result.count("watched processes not checked: pid reused at once")
                continue
            self.check_instance(index, child, own)

    def describe(self, index):
        c = self.truth[index]
        start = self.record["monitor_start"]
        end = "after the monitor" if c["kill_lo"] is None or c["kill_lo"] > self.record[
            "monitor_end"] else f"{c['kill_lo'] - start:.3f}-{c['reap_hi'] - start:.3f}"
        return (f"{c['name']} ({c['pid']}) [{c['pattern']}] lived {c['spawn_lo'] - start:.3f}-"
                f"{end} s after launch")

    def life(self, child):
        end_monitor = self.record["monitor_end"]
        kill = child["kill_lo"] if child["kill_lo"] is not None else math.inf
        reap = child["reap_hi"] if child["reap_hi"] is not None else math.inf
        if kill > end_monitor:
            kill = reap = math.inf
        return child["spawn_lo"], child["spawn_hi"], kill, reap

    def check_instance(self, index, child, own):
        born_lo, born_hi, dies_lo, gone_hi = self.life(child)
        who = self.describe(index)
        if len(own) > 2:
            self.result.fail(f"{who}: {len(own)} lines, at most a start and a stop expected: " +
                             " | ".join(line.text.rstrip() for line in own))
        inside = [g for g in self.groups if g.low >= born_hi and g.high <= dies_lo]
        if not own:
            life = dies_lo - born_hi
            if life < self.interval:
                self.result.count("missed, shorter than one interval")
            elif life <= 2 * self.interval:
                self.result.count("missed, one to two intervals")
            else:
                self.result.count("missed, longer than two intervals")
            overdue = not self.cautious and life > 2 * self.interval + self.late_bound
            if inside or overdue:
                self.result.fail(f"{who}: no line, though a refresh ran while it lived")
            return
        self.result.count("seen")
        start = own[0]
        g = self.groups[start.group]
        if start.run != 0:
            self.result.fail(f"{who}: start line with a run time: {start.text!r}")
        if g.high < born_lo or g.low > gone_hi:
            self.result.fail(f"{who}: start line from a refresh when it did not run: "
                             f"{start.text!r}")
        if any(h.high < g.first for h in inside) or (
                g.has_prev and g.prev_low >= born_hi and g.prev_high <= dies_lo):
            self.result.fail(f"{who}: start line one refresh late or more: {start.text!r}")
        # Before the first refresh the monitor could not see anything.
        self.check_clock(start, max(born_lo, self.groups[0].low), who)
        if len(own) < 2:
            ran_on = [h for h in self.groups if h.low > gone_hi]
            if gone_hi < math.inf and ran_on:
                self.result.fail(f"{who}: no stop line, though a refresh ran after it ended")
            return
        stop = own[1]
        t = self.groups[stop.group]
        if stop.gap != 0:
            self.result.fail(f"{who}: stop line with an idle gap: {stop.text!r}")
        if stop.group <= start.group:
            self.result.fail(f"{who}: stop line in the refresh of its start: {stop.text!r}")
            return
        if t.high < dies_lo:
            self.result.fail(f"{who}: stop line while it still ran: {stop.text!r}")
            return
        between = self.groups[start.group + 1:stop.group]
        if t.prev_low > gone_hi or any(h.low > gone_hi for h in between):
            self.result.fail(f"{who}: stop line one refresh late or more: {stop.text!r}")
        self.check_clock(stop, dies_lo, who)
        self.check_run_time(stop, g, t, (born_lo, born_hi, dies_lo, gone_hi), who)

    def check_run_time(self, stop, g, t, life, who):
        born_lo, born_hi, dies_lo, gone_hi = life
        first_lo, first_hi = g.low, g.high
        last_lo = max(t.prev_low, first_lo)
        last_hi = min(t.prev_high, gone_hi + self.margin, t.high)
        low, high = whole_seconds(1000 * (last_lo - first_hi), 1000 * (last_hi - first_lo))
        self.result.count("run times checked")
        if not low <= stop.run <= high:
            self.result.fail(f"{who}: run time {stop.run} s, the refreshes allow {low}-{high} s:"
                             f" {stop.text!r}")
        # Against the truth alone: the run is at most the life plus the first walk, as the tick
        # is read before the walk, which may take a while when starved of processor time; it
        # is at least the life less two periods (and their lateness), truncated. Nothing is
        # seen before the first refresh.
        seen_from = max(born_hi, self.groups[0].high)
        too_long = stop.run > gone_hi - min(born_lo, g.low)
        too_short = not self.cautious and stop.run < (
            dies_lo - seen_from - 2 * self.interval - 2 * self.late_bound - 1)
        if too_long or too_short:
            self.result.fail(f"{who}: run time {stop.run} s against a life of "
                             f"{dies_lo - born_hi:.3f}-{gone_hi - born_lo:.3f} s: {stop.text!r}")

    def check_clock(self, line, event, who):
        """The time of day is read after the tick of the refresh and before the line."""
        g = self.groups[line.group]
        wall_hi = line.wall
        wall_lo = line.wall - (line.mono - g.low) - self.margin
        low, high = math.floor(wall_lo), math.floor(wall_hi + self.margin)
        if (line.clock - low) % 86400 > high - low:
            self.result.fail(f"line {line.number + 1}: time {clock_text(line.clock)} is not "
                             f"between {clock_text(low)} and {clock_text(high)}: {line.text!r}")
        # The refresh before did not see the event, so it came after that refresh's tick:
        # about one period before this line when the timer kept time.
        wall_event = line.wall - (line.mono - event)
        since = line.mono - (g.prev_low if g.has_prev else self.record["monitor_start"])
        if (line.clock - math.floor(wall_event)) % 86400 > since + 1:
            self.result.fail(f"{who}: line time {clock_text(line.clock)} is more than "
                             f"{since:.1f} s after the event at "
                             f"{clock_text(math.floor(wall_event))}")

    # One refresh after another, as the monitor's list of tracked instances saw it

    def replay(self):
        tracked = []  # [name, pid, group added] oldest first
        idle_group = None
        for number, g in enumerate(self.groups):
            before = [tuple(r[:2]) for r in tracked]
            stopped = {(l.name, l.pid) for l in g.lines if (l.name, l.pid) in before}
            running = [key for key in before if key not in stopped]
            self.check_order(g, before, running)
            for line in g.lines:
                key = (line.name, line.pid)
                found = next((r for r in tracked if (r[0], r[1]) == key), None)
                if found:
                    tracked.remove(found)
                    idle_group = number if not tracked else None
                    continue
                self.check_gap(line, number, g, tracked, stopped, idle_group)
                tracked.append([line.name, line.pid, number])

    def order_key(self, name, pid):
        index = pass_index(name, self.record["watched"])
        return (index if index is not None else len(self.record["watched"]), pid)

    def check_order(self, g, before, running):
        """Stops in list order; starts in pass order; the first entry of the refresh, when it
        is new, before the stops and every other start after them."""
        kinds = ["stop" if (l.name, l.pid) in before else "start" for l in g.lines]
        starts = [l for l, k in zip(g.lines, kinds) if k == "start"]
        stops = [l for l, k in zip(g.lines, kinds) if k == "stop"]
        where = f"refresh at line {g.lines[0].number + 1}"
        positions = [before.index((l.name, l.pid)) for l in stops]
        if positions != sorted(positions):
            self.result.fail(f"{where}: stop lines out of list order: " +
                             " | ".join(l.text.rstrip() for l in stops))
        keys = [self.order_key(l.name, l.pid) for l in starts]
        if keys != sorted(keys):
            self.result.fail(f"{where}: start lines out of process-list order: " +
                             " | ".join(l.text.rstrip() for l in starts))
        if not starts or not stops:
            return
        self.result.count("refreshes with starts and stops")
        first_entry_known = any(self.order_key(*key) < min(keys) for key in running)
        leads = kinds[0] == "start"
        if leads and first_entry_known:
            self.result.fail(f"{where}: a start line comes before the stop lines, though a "
                             f"known instance came first in the process list: " +
                             " | ".join(l.text.rstrip() for l in g.lines))
        if not leads and not first_entry_known:
            self.result.fail(f"{where}: the first entry's start line should come before the "
                             f"stop lines: " + " | ".join(l.text.rstrip() for l in g.lines))
        rest = kinds[1:] if leads else kinds
        if "start" in rest and "stop" in rest[rest.index("start"):]:
            self.result.fail(f"{where}: start and stop lines interleaved: " +
                             " | ".join(l.text.rstrip() for l in g.lines))

    def check_gap(self, line, number, g, tracked, stopped, idle_group):
        same = [r for r in tracked if r[0] == line.name]
        if same:
            seen_now = any(r[2] == number or ((r[0], r[1]) not in stopped and r[1] < line.pid)
                           for r in same)
            if seen_now:
                low = high = 0
                rule = "idle gap, same name seen earlier in this refresh"
            else:
                low, high = whole_seconds(1000 * (g.low - g.prev_high),
                                          1000 * (g.high - g.prev_low))
                rule = "idle gap, same name seen by the refresh before"
        elif idle_group is None:
            low = high = 0
            rule = "idle gap, list not emptied"
        else:
            h = self.groups[idle_group]
            low, high = whole_seconds(1000 * (g.low - h.high), 1000 * (g.high - h.low))
            rule = "idle gap, since the list became empty"
        self.result.count(rule)
        if not low <= line.gap <= high:
            self.result.fail(f"line {line.number + 1}: idle gap {line.gap} s, {low}-{high} s "
                             f"expected ({rule}): {line.text!r}")

    # The run as a whole

    def check_monitor(self):
        status = self.record["exit_status"]
        if status is None:
            self.result.fail("the monitor did not end after SIGTERM")
        elif status != 0:
            self.result.fail(f"the monitor ended with status {status} after SIGTERM")
        if self.record["stderr"]:
            self.result.fail(f"the monitor wrote to standard error: {self.record['stderr']!r}")

    def run(self):
        self.parse()
        self.attribute()
        self.group()
        self.check_instances()
        self.replay()
        self.check_monitor()
        counts = self.result.counts
        counts["processes started"] = len(self.truth)
        counts["start lines"] = sum(1 for l in self.lines if l.kind == "start")
        counts["stop lines"] = sum(1 for l in self.lines if l.kind == "stop")
        return self.result


def check_run(record):
    """Faults that only a refresh a whole period late could explain are reported as notes when
    some refresh of the run was seen to come late: the monitor runs at idle priority, so on a
    busy machine that happens, and such a refresh cannot always be told from a punctual one."""
    checker = Checker(record)
    strict = checker.run()
    if not strict.failures or checker.late_bound <= checker.slack:
        return strict
    cautious = Checker(record, cautious=True).run()
    explained = [text for text in strict.failures if text not in cautious.failures]
    if explained:
        cautious.notes.append(f"{len(explained)} findings hold only if no refresh came a "
                              "whole period late:")
        cautious.notes.extend(f"  {text}" for text in explained)
    return cautious


SUMMARY_ORDER = [
    "processes started", "watched processes", "seen", "missed, shorter than one interval",
    "missed, one to two intervals", "missed, longer than two intervals",
    "watched processes not checked: pid reused at once", "lines", "start lines", "stop lines",
    "run times checked", "idle gap, list not emptied", "idle gap, since the list became empty",
    "idle gap, same name seen by the refresh before",
    "idle gap, same name seen earlier in this refresh", "refreshes with lines",
    "refreshes with starts and stops", "median lateness ms", "largest lateness ms",
]


def print_report(result, out):
    for key in SUMMARY_ORDER:
        if key in result.counts:
            print(f"  {key:52} {result.counts[key]}", file=out)
    for note in result.notes:
        print(f"note: {note}", file=out)
    for failure in result.failures:
        print(f"FAIL: {failure}", file=out)
    verdict = f"{len(result.failures)} failures" if result.failures else "no failure"
    print(f"soak: {verdict}", file=out)
