#!/usr/bin/env python3
"""Prints the medians of the benchmark results in a folder as one table, with the ratios of a
refresh and of the walk to the floor walk, the tracker's cost per process, and the peak
resident size of the front-ends."""
import json
import pathlib
import re
import sys

TO_MICROSECONDS = {"ns": 1e-3, "us": 1.0, "ms": 1e3, "s": 1e6}
FAMILIES = ["ProcWalk", "FloorWalk", "Snapshot", "Refresh", "CpuMemoryLine", "DriveLine",
            "SteadyRefresh", "ChurningRefresh"]
NOT_COUNTERS = {
    "name", "family_index", "per_family_instance_index", "run_name", "run_type",
    "repetitions", "repetition_index", "threads", "aggregate_name", "aggregate_unit",
    "iterations", "real_time", "cpu_time", "time_unit", "error_occurred", "error_message",
}


def natural(path):
    """Orders refresh-500 before refresh-2000."""
    return [int(part) if part.isdigit() else part for part in re.split(r"(\d+)", path.name)]


def order_of(name):
    """Groups a benchmark's sizes together, smallest first, in the order of the programs."""
    family, _, arguments = name.partition("/")
    numbers = [int(number) for number in re.findall(r"\d+", arguments)]
    return (FAMILIES.index(family) if family in FAMILIES else len(FAMILIES), family,
            re.sub(r"\d+", "", arguments), numbers)


def medians(folder):
    """Benchmark name to (real µs, CPU µs, counters), from every *.json of Google Benchmark."""
    found = {}
    for path in sorted(folder.glob("*.json"), key=natural):
        data = json.loads(path.read_text())
        for run in data.get("benchmarks", []):
            if run.get("aggregate_name") != "median":
                continue
            scale = TO_MICROSECONDS[run["time_unit"]]
            counters = {key: value for key, value in run.items() if key not in NOT_COUNTERS}
            found[run["run_name"]] = (run["real_time"] * scale, run["cpu_time"] * scale, counters)
        # Runs in random order leave their aggregates in that order.
    return dict(sorted(found.items(), key=lambda item: order_of(item[0])))


def print_medians(found):
    print(f"{'benchmark (median of 5)':<44}{'real µs':>12}{'CPU µs':>12}  counters")
    for name, (real, cpu, counters) in found.items():
        shown = " ".join(f"{key}={value:.0f}" for key, value in counters.items())
        print(f"{name:<44}{real:>12.1f}{cpu:>12.1f}  {shown}")


def print_ratios(found):
    print("\nratio to the floor walk (CPU; real in brackets)")
    for subject in ("Refresh", "Snapshot", "ProcWalk"):
        for name, (real, cpu, _) in found.items():
            if not name.startswith(subject + "/"):
                continue
            floor = found.get(name.replace(subject + "/", "FloorWalk/", 1))
            if floor:
                size_name, _, size = name.split("/")[1].partition(":")
                print(f"  {subject:<9} at {size_name:>14} {size:>6}: {cpu / floor[1]:5.2f}"
                      f"  ({real / floor[0]:.2f})")


def print_tracker(found):
    for family in ("SteadyRefresh", "ChurningRefresh"):
        cells = {}
        for name, (_, cpu, _) in found.items():
            parts = name.split("/")
            if parts[0] == family and len(parts) == 3:
                cells[int(parts[1]), int(parts[2])] = cpu
        if not cells:
            continue
        rows = sorted({processes for processes, _ in cells})
        columns = sorted({instances for _, instances in cells})
        print(f"\ntracker alone, {family}: CPU µs per refresh"
              " (rows: processes; columns: tracked instances)")
        print(" " * 10 + "".join(f"{instances:>10}" for instances in columns))
        for processes in rows:
            shown = (f"{cells[processes, instances]:>10.1f}" if (processes, instances) in cells
                     else f"{'-':>10}" for instances in columns)
            print(f"{processes:>10}" + "".join(shown))


def print_memory(folder):
    reports = sorted(folder.glob("memory-*.json"))
    if not reports:
        return
    print("\nfront-end peak resident size (MiB) after N refreshes with churn")
    for path in reports:
        report = json.loads(path.read_text())
        peaks = "  ".join(f"{sample['refreshes']:>7}: {sample['peak_rss_kib'] / 1024:5.2f}"
                          for sample in report["samples"])
        print(f"  {report['front_end']:<9} at start: {report['baseline_kib'] / 1024:5.2f}  {peaks}"
              f"   log lines added {report['log_lines_added']}, kept {report['log_lines_kept']}")


def main():
    folder = pathlib.Path(sys.argv[1] if len(sys.argv) > 1 else ".")
    found = medians(folder)
    print_medians(found)
    print_ratios(found)
    print_tracker(found)
    print_memory(folder)


if __name__ == "__main__":
    main()
