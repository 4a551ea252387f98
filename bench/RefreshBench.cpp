// One whole refresh of the main window on this machine (snapshot, tracker, both status lines)
// beside the floor walk, with the machine's processes topped up to 500, 2,000 and 10,000;
// and the parts of a refresh one by one, to show where its time goes.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "FloorWalk.h"
#include "IdleProcesses.h"
#include "cpu/CpuInfo.h"
#include "platform/NativePlatform.h"
#include "platform/linux/ProcWalk.h"
#include "process/ProcessSnapshot.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "support/MemoryBackend.h"
#include "system/DriveList.h"
#include "system/MemoryInfo.h"

namespace tarnweld::bench {
namespace {

constexpr int kInstancesPerName = 4;
// Two names run (one given in another letter case), one does not.
const std::vector<std::string> kArguments = {"tarnweld", "2000", "tw-watched", "TW-OTHER",
                                             "tw-absent"};

// The machine's processes topped up to a total with idle ones, a few of them under the
// watched names. The machine's own count moves, so the total is near the target, not exact.
class Population {
public:
    explicit Population(int total) : target(total) {}

    int Target() const { return target; }
    bool Started() const {
        return watched.count() == kInstancesPerName && other.count() == kInstancesPerName &&
               filler.count() == std::max(0, wanted);
    }

private:
    int target;
    IdleProcesses watched{kInstancesPerName, "tw-watched"};
    IdleProcesses other{kInstancesPerName, "tw-other"};
    int wanted = target - static_cast<int>(FloorWalk().processes);
    IdleProcesses filler{std::max(0, wanted)};
};

// One population at a time, kept across the benchmarks of one size.
std::unique_ptr<Population> population;

// False, with the benchmark skipped, when the system would not start them all.
bool EnsurePopulation(benchmark::State& state) {
    const auto target = static_cast<int>(state.range(0));
    if (!population || population->Target() != target) {
        population.reset();
        population = std::make_unique<Population>(target);
    }
    if (!population->Started()) {
        population.reset();
        state.SkipWithError("could not start the processes");
        return false;
    }
    return true;
}

void CountProcesses(benchmark::State& state) {
    state.counters["processes"] = static_cast<double>(FloorWalk().processes);
}

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void BM_FloorWalk(benchmark::State& state) {
    if (!EnsurePopulation(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloorWalk());
    }
    CountProcesses(state);
}

// The main window on the real platform, its timer fired by hand. The first refresh starts
// the watched instances; the timed ones find them all still running.
void BM_Refresh(benchmark::State& state) {
    if (!EnsurePopulation(state)) {
        return;
    }
    platform::NativePlatform system;
    ui::MemoryBackend backend;
    backend.whileModal = [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        for (auto _ : state) {
            window.FireTimers();
        }
        const std::size_t lines = LineCount(window.PaneText(kIdLogPane));
        if (lines != 2 * kInstancesPerName) {
            state.SkipWithError("the log does not hold one start line per watched instance");
        }
        window.ClickClose();
    };
    CWatchDlg dialog(backend, system.Interfaces(), kArguments);
    dialog.DoModal();
    CountProcesses(state);
}

// The snapshot alone: the walk and a copy of every process.
void BM_Snapshot(benchmark::State& state) {
    if (!EnsurePopulation(state)) {
        return;
    }
    linux_platform::ProcWalk walk;
    for (auto _ : state) {
        CProcessSnapshot snapshot(walk);
        snapshot.LoadProcessLibraries();
        benchmark::DoNotOptimize(snapshot.EnumerateProcesses());
    }
    CountProcesses(state);
}

// What the CPU and memory line reads on every refresh: the processor count with the CPUID
// queries, and the memory status.
void BM_CpuMemoryLine(benchmark::State& state) {
    platform::NativePlatform system;
    platform::Platform& platform = system.Interfaces();
    CCpuInfo cpuInfo(platform.processor, platform.scheduler, false, false);
    CMemoryInfo memoryInfo(platform.memory);
    for (auto _ : state) {
        cpuInfo.QueryProcessorCount();
        memoryInfo.Refresh();
        benchmark::DoNotOptimize(memoryInfo.GetAvailPhysText());
    }
}

// What the drive line reads on every refresh: the inventory of the fixed drives.
void BM_DriveLine(benchmark::State& state) {
    platform::NativePlatform system;
    CDriveList driveList(system.Interfaces().drives, DriveKindFixed);
    for (auto _ : state) {
        benchmark::DoNotOptimize(driveList.Enumerate(DriveKindFixed));
    }
    state.counters["drives"] = static_cast<double>(driveList.drives.size());
}

}  // namespace
}  // namespace tarnweld::bench

int main(int argc, char** argv) {
    using namespace tarnweld::bench;
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Side by side for each size, so each population starts once.
    struct Sized {
        const char* name;
        void (*function)(benchmark::State&);
    };
    constexpr Sized kSized[] = {
        {"FloorWalk", BM_FloorWalk}, {"Refresh", BM_Refresh}, {"Snapshot", BM_Snapshot}};
    for (const int processes : {500, 2'000, 10'000}) {
        for (const Sized& sized : kSized) {
            benchmark::RegisterBenchmark(sized.name, sized.function)
                ->Arg(processes)
                ->ArgName("processes")
                ->Unit(benchmark::kMicrosecond);
        }
    }
    benchmark::RegisterBenchmark("CpuMemoryLine", BM_CpuMemoryLine)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DriveLine", BM_DriveLine)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    population.reset();
    benchmark::Shutdown();
    return 0;
}
