"""Runs the monitor's stream front-end while a churn plan starts and kills processes, and
records the truth: every child's name, pid and life, and every line with its arrival time."""

import json
import os
import signal
import subprocess
import threading
import time

from soak_names import Names

COMPUTER_NAME = "SOAK PC-7"


class LineReader(threading.Thread):
    """Stamps each line of the monitor's output with the clocks as it arrives."""

    def __init__(self, stream):
        super().__init__(daemon=True)
        self.stream = stream
        self.lines = []

    def run(self):
        for raw in iter(self.stream.readline, b""):
            self.lines.append({"mono": time.monotonic(), "wall": time.time(),
                               "text": raw.decode("utf-8", "backslashreplace")})


class Children:
    """The soak's own processes. Each is reaped right after it is killed, so that it leaves
    /proc within the recorded window."""

    def __init__(self, names, executables, lifetime):
        self.names = names
        self.executables = executables
        # Each child is killed on plan; should the soak itself be killed, they end on their own.
        self.lifetime = str(int(lifetime) + 60)
        self.running = {}  # index in the truth -> Popen
        self.truth = []

    def spawn(self, planned):
        executable, argv0 = self.executables[planned.key]
        before, wall = time.monotonic(), time.time()
        child = subprocess.Popen([argv0, self.lifetime], executable=executable,
                                 stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                 stderr=subprocess.DEVNULL, close_fds=True)
        after = time.monotonic()
        kind = self.names.kinds[planned.key]
        self.truth.append({"key": planned.key, "name": kind.name, "watched": kind.watched,
                           "pattern": planned.pattern, "pid": child.pid,
                           "spawn_lo": before, "spawn_hi": after, "spawn_wall": wall,
                           "kill_lo": None, "reap_hi": None, "kill_wall": None})
        self.running[len(self.truth) - 1] = child
        return len(self.truth) - 1

    def kill(self, index):
        child = self.running.pop(index)
        record = self.truth[index]
        record["kill_lo"], record["kill_wall"] = time.monotonic(), time.time()
        child.kill()
        child.wait()
        record["reap_hi"] = time.monotonic()

    def kill_all(self):
        for index in list(self.running):
            self.kill(index)


def handles_stop_signals(pid):
    """Whether the monitor has set its handlers of SIGINT, SIGTERM and SIGHUP (SigCgt)."""
    try:
        with open(f"/proc/{pid}/status", encoding="ascii") as status:
            caught = next(int(line.split()[1], 16) for line in status
                          if line.startswith("SigCgt:"))
    except (OSError, StopIteration):
        return False
    return all(caught >> (number - 1) & 1
               for number in (signal.SIGINT, signal.SIGTERM, signal.SIGHUP))


def wait_for_handlers(monitor, timeout=120.0):
    """At the idle class on a busy machine the monitor may start late; a SIGTERM sent before its
    handler is set would end it as the system ends any process."""
    deadline = time.monotonic() + timeout
    while (not handles_stop_signals(monitor.pid) and monitor.poll() is None
           and time.monotonic() < deadline):
        time.sleep(0.05)


def sleep_until(deadline):
    delay = deadline - time.monotonic()
    if delay > 0:
        time.sleep(delay)


def run_plan(plan, origin, children, stop_at, launch):
    """Spawns and kills on schedule and calls `launch` at time 0; at one instant kills come
    before spawns, so a restart follows the reaping of the instance it replaces."""
    events = [(0.0, 1, -1)]
    for number, planned in enumerate(plan):
        events.append((planned.start, 2, number))
        if not planned.survives:
            events.append((planned.end, 0, number))
    events.sort()
    spawned = {}
    for at, order, number in events:
        if at >= stop_at:
            break
        sleep_until(origin + at)
        if number < 0:
            launch()
        elif order == 2:
            spawned[number] = children.spawn(plan[number])
        elif number in spawned:
            children.kill(spawned[number])


def run_soak(binary, plan, stop_at, interval, workdir, log):
    """Returns the record of one run: metadata, the truth and the lines."""
    names = Names()
    children = Children(names, names.make_executables(os.path.join(workdir, "bin")),
                        stop_at - min(0.0, min(p.start for p in plan)))
    environment = dict(os.environ, TARNWELD_UI="stream", COMPUTERNAME=COMPUTER_NAME)
    arguments = [binary, str(interval), *names.watched]
    stderr_path = os.path.join(workdir, "monitor.stderr")
    started = {}

    def launch():
        with open(stderr_path, "wb") as stderr:
            started["monitor"] = subprocess.Popen(
                arguments, env=environment, stdin=subprocess.DEVNULL, stdout=subprocess.PIPE,
                stderr=stderr)
        started["at"] = time.monotonic()
        started["reader"] = LineReader(started["monitor"].stdout)
        started["reader"].start()
        log(f"monitor {started['monitor'].pid} started: {' '.join(arguments)}")

    try:
        origin = time.monotonic() - min(0.0, min(p.start for p in plan)) + 0.5
        run_plan(plan, origin, children, stop_at, launch)
        sleep_until(origin + stop_at)
        monitor = started["monitor"]
        wait_for_handlers(monitor)
        stop_sent = time.monotonic()
        monitor.send_signal(signal.SIGTERM)
        try:
            status = monitor.wait(timeout=max(120, 10 * interval / 1000))
        except subprocess.TimeoutExpired:
            status = None
        stopped = time.monotonic()
        started["reader"].join(timeout=5)
        children.kill_all()
        with open(stderr_path, encoding="utf-8", errors="replace") as stderr:
            errors = stderr.read()
        return {"interval": interval, "watched": names.watched, "computer": COMPUTER_NAME,
                "arguments": arguments, "monitor_start": started["at"], "stop_sent": stop_sent,
                "monitor_end": stopped, "exit_status": status, "stderr": errors,
                "truth": children.truth, "lines": started["reader"].lines}
    finally:
        monitor = started.get("monitor")
        if monitor is not None and monitor.poll() is None:
            monitor.kill()
            monitor.wait()
        children.kill_all()


def save(record, path):
    with open(path, "w", encoding="utf-8") as out:
        json.dump(record, out, indent=1)


def load(path):
    with open(path, encoding="utf-8") as source:
        return json.load(source)
