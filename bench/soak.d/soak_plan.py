"""A churn plan: which process starts when and how long it lives, drawn from a seed."""

import random
from dataclasses import dataclass

NAME_WEIGHTS = {
    "alpha": 22, "ALPHA": 12, "beta": 18, "long": 10, "longcopy": 8, "paren": 6,
    "nope": 6, "prefix": 4, "suffix": 4, "gamma": 4,
}
MAX_ALIVE = 40


@dataclass
class Planned:
    key: str
    start: float  # seconds after the monitor was launched; negative: before it
    life: float
    pattern: str
    survives: bool = False  # still running when the monitor is stopped

    @property
    def end(self):
        return self.start + self.life


def draw_life(rng, interval):
    """Lives in refresh intervals: a quarter shorter than one, most several long."""
    r = rng.random()
    if r < 0.25:
        return rng.uniform(0.03, 0.95) * interval
    if r < 0.40:
        return rng.uniform(1.0, 2.25) * interval
    if r < 0.90:
        return rng.uniform(2.25, 7.0) * interval
    return rng.uniform(7.0, 17.5) * interval


def draw_key(rng):
    return rng.choices(list(NAME_WEIGHTS), weights=list(NAME_WEIGHTS.values()))[0]


def draw_pattern(rng, start, interval):
    """One burst of activity starting at `start`: a list of Planned."""
    kind = rng.choices(["single", "restart", "overlap", "burst", "flicker"],
                       weights=[35, 25, 15, 10, 15])[0]
    key = draw_key(rng)
    planned = []
    if kind == "single":
        planned.append(Planned(key, start, draw_life(rng, interval), kind))
    elif kind in ("restart", "flicker"):
        # Each instance starts the moment the one before it is reaped. Restarts favour the
        # rarer names, where no other instance of the name is likely to run beside them.
        if kind == "restart":
            key = rng.choice(["longcopy", "ALPHA", "long", "paren", key])
        t = start
        for _ in range(rng.randint(2, 4)):
            life = (rng.uniform(0.01, 0.3) * interval if kind == "flicker"
                    else draw_life(rng, interval))
            planned.append(Planned(key, t, life, kind))
            t += life
    elif kind == "overlap":
        t = start
        for _ in range(rng.randint(2, 4)):
            planned.append(Planned(key, t, rng.uniform(1.5, 6.0) * interval, kind))
            t += rng.uniform(0.05, 1.25) * interval
    else:
        for _ in range(rng.randint(3, 6)):
            planned.append(Planned(draw_key(rng), start, draw_life(rng, interval), kind))
    return planned


def lone_restarts(rng, start, end, interval):
    """One name that nothing else runs under, restarted again and again."""
    planned = []
    while start < end - interval:
        life = min(rng.uniform(2.0, 4.0) * interval, end - start)
        planned.append(Planned("fifteen", start, life, "lone restart"))
        start += life
    return planned


def alive_at(planned, t):
    return sum(1 for p in planned if p.start <= t < p.end)


def make_plan(seed, churn_seconds, interval):
    """Instances sorted by start, and the time to stop the monitor. Churn runs in segments;
    after some of them every instance is ended at once and nothing runs for a few intervals,
    so that the idle mark of an empty list is exercised. Every third segment only restarts one
    name."""
    rng = random.Random(seed)
    interval_s = interval / 1000.0
    # Already running when the monitor starts: their first lines have no idle gap.
    plan = [Planned("alpha", -0.5, 7 * interval_s, "preexisting"),
            Planned("alpha", -0.5, 4 * interval_s, "preexisting"),
            Planned("long", -0.5, 5 * interval_s, "preexisting")]
    t = 1.0
    segment = 0
    while t < churn_seconds:
        segment_end = min(t + rng.uniform(5, 12.5) * interval_s, churn_seconds)
        mean_gap = rng.uniform(0.2, 0.5) * interval_s
        plan.extend(lone_restarts(rng, t + rng.uniform(0.2, 1.0) * interval_s, segment_end,
                                  interval_s))
        # In a solo segment the restarted name is the first entry of every refresh, so its
        # start line comes before its predecessor's stop line.
        solo = segment % 3 == 1
        u = segment_end if solo else t + rng.expovariate(1 / mean_gap)
        while u < segment_end:
            batch = draw_pattern(rng, u, interval_s)
            if alive_at(plan, u) + len(batch) <= MAX_ALIVE:
                plan.extend(batch)
            u += rng.expovariate(1 / mean_gap)
        # Nothing runs into a solo segment, and about half the others end in a quiet too.
        quiet = segment_end >= churn_seconds or segment % 3 == 0 or rng.random() < 0.5
        if quiet:
            plan = [p for p in plan if p.start < segment_end]
            for p in plan:
                p.life = min(p.life, segment_end - p.start)
            t = segment_end + rng.uniform(2.25, 4.5) * interval_s
        else:
            t = segment_end
        segment += 1
    # Running when the monitor is told to stop: a start line and never a stop line.
    plan.append(Planned("beta", t, 1e9, "survivor", survives=True))
    plan.append(Planned("fifteen", t + 0.2 * interval_s, 1e9, "survivor", survives=True))
    plan.sort(key=lambda p: p.start)
    return plan, t + 3 * interval_s
