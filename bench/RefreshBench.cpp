// One whole refresh of the main window on this machine (snapshot, tracker, both status lines)
// beside the floor walk, with the machine's processes topped up to 500, 2,000 and 10,000 and
// three names watched; with 2,000 running copies of sleep, every one a watched instance; and
// the parts of a refresh one by one, to show where its time goes.
#include <benchmark/benchmark.h>

#include <stdlib.h>
#include <sys/resource.h>

#include <algorithm>
#include <filesystem>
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

// What a benchmark watches among the processes it adds to the machine's own.
enum class Watching {
    ThreeNames,  // a few instances of three names among idle processes up to a total
    Copies,      // copies of sleep, every one of them watched
};

// Under a name of its own, so that the sleeps of others on a shared machine are not watched.
const std::string kCopyName = "tw-sleep";
const std::vector<std::string> kCopyArguments = {"tarnweld", "2000", kCopyName};

// /bin/sleep copied into a folder of its own, removed with it.
class SleepProgram {
public:
    SleepProgram() {
        char folderName[] = "/tmp/tarnweld-bench-XXXXXX";
        if (mkdtemp(folderName) == nullptr) {
            return;
        }
        folder = folderName;
        std::error_code error;
        std::filesystem::copy_file("/bin/sleep", folder / kCopyName, error);
    }
    SleepProgram(const SleepProgram&) = delete;
    SleepProgram& operator=(const SleepProgram&) = delete;
    ~SleepProgram() {
        std::error_code error;
        std::filesystem::remove_all(folder, error);
    }

    std::string Path() const { return folder / kCopyName; }

private:
    std::filesystem::path folder;
};

// The machine's processes topped up to a total with idle ones, a few of them under the
// watched names; or the machine's processes and a count of copies of sleep. The machine's own
// count moves, so a total is near the target, not exact.
class Population {
public:
    Population(Watching watching, int count) : kind(watching), target(count) {
        if (kind == Watching::Copies) {
            copies = std::make_unique<IdleProcesses>(count, sleepProgram.Path(), "infinity");
            return;
        }
        watched = std::make_unique<IdleProcesses>(kInstancesPerName, "tw-watched");
        other = std::make_unique<IdleProcesses>(kInstancesPerName, "tw-other");
        wanted = std::max(0, target - static_cast<int>(FloorWalk().processes));
        filler = std::make_unique<IdleProcesses>(wanted);
    }

    bool Is(Watching watching, int count) const { return kind == watching && target == count; }
    bool Started() const {
        if (kind == Watching::Copies) {
            return copies->count() == target;
        }
        return watched->count() == kInstancesPerName && other->count() == kInstancesPerName &&
               filler->count() == wanted;
    }

private:
    Watching kind;
    int target;
    SleepProgram sleepProgram;
    std::unique_ptr<IdleProcesses> copies;
    std::unique_ptr<IdleProcesses> watched;
    std::unique_ptr<IdleProcesses> other;
    int wanted = 0;
    std::unique_ptr<IdleProcesses> filler;
};

// One population at a time, kept across the benchmarks of one size.
std::unique_ptr<Population> population;

// False, with the benchmark skipped, when the system would not start them all.
bool EnsurePopulation(benchmark::State& state, Watching kind) {
    const auto count = static_cast<int>(state.range(0));
    if (!population || !population->Is(kind, count)) {
        population.reset();
        population = std::make_unique<Population>(kind, count);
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

// The processor time of this thread in user space and in the kernel, in µs. The kernel's part
// is the stat files, the same for the floor and a refresh; the user part is the program's own.
class ThreadTimes {
public:
    ThreadTimes() : start(Now()) {}

    // Per iteration of the state's loop.
    void Report(benchmark::State& state) const {
        const rusage end = Now();
        const auto perIteration = benchmark::Counter::kAvgIterations;
        state.counters["user_us"] = benchmark::Counter(
            Microseconds(end.ru_utime) - Microseconds(start.ru_utime), perIteration);
        state.counters["system_us"] = benchmark::Counter(
            Microseconds(end.ru_stime) - Microseconds(start.ru_stime), perIteration);
    }

private:
    static rusage Now() {
        rusage usage{};
        getrusage(RUSAGE_THREAD, &usage);
        return usage;
    }
    static double Microseconds(const timeval& time) {
        return static_cast<double>(time.tv_sec) * 1e6 + static_cast<double>(time.tv_usec);
    }

    rusage start;
};

std::size_t LineCount(const std::string& text) {
    return static_cast<std::size_t>(std::count(text.begin(), text.end(), '\n'));
}

void BM_FloorWalk(benchmark::State& state, Watching kind) {
    if (!EnsurePopulation(state, kind)) {
        return;
    }
    const ThreadTimes times;
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloorWalk());
    }
    times.Report(state);
    CountProcesses(state);
}

// A function of its own, so that valgrind --tool=callgrind
// --toggle-collect='tarnweld::bench::(anonymous
// namespace)::TimedRefresh(tarnweld::ui::MemoryDialogWindow&)' counts the timed refreshes alone.
[[gnu::noinline]] void TimedRefresh(ui::MemoryDialogWindow& window) {
    window.FireTimers();
}

// The main window on the real platform, its timer fired by hand. The first refresh starts
// the watched instances; the timed ones find them all still running.
void BM_Refresh(benchmark::State& state, Watching kind) {
    if (!EnsurePopulation(state, kind)) {
        return;
    }
    const bool copies = kind == Watching::Copies;
    const auto instances =
        static_cast<std::size_t>(copies ? state.range(0) : 2 * kInstancesPerName);
    platform::NativePlatform system;
    ui::MemoryBackend backend;
    backend.whileModal = [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();
        const ThreadTimes times;
        for (auto _ : state) {
            TimedRefresh(window);
        }
        times.Report(state);
        if (LineCount(window.PaneText(kIdLogPane)) != instances) {
            state.SkipWithError("the log does not hold one start line per watched instance");
        }
        window.ClickClose();
    };
    CWatchDlg dialog(backend, system.Interfaces(), copies ? kCopyArguments : kArguments);
    dialog.DoModal();
    CountProcesses(state);
}

// The snapshot alone: the walk and a copy of every process.
void BM_Snapshot(benchmark::State& state, Watching kind) {
    if (!EnsurePopulation(state, kind)) {
        return;
    }
    linux_platform::ProcWalk walk;
    const ThreadTimes times;
    for (auto _ : state) {
        CProcessSnapshot snapshot(walk);
        snapshot.LoadProcessLibraries();
        benchmark::DoNotOptimize(snapshot.EnumerateProcesses());
    }
    times.Report(state);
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
        void (*function)(benchmark::State&, Watching);
    };
    constexpr Sized kSized[] = {
        {"FloorWalk", BM_FloorWalk}, {"Refresh", BM_Refresh}, {"Snapshot", BM_Snapshot}};
    for (const int processes : {500, 2'000, 10'000}) {
        for (const Sized& sized : kSized) {
            benchmark::RegisterBenchmark(sized.name, sized.function, Watching::ThreeNames)
                ->Arg(processes)
                ->ArgName("processes")
                ->Unit(benchmark::kMicrosecond);
        }
    }
    for (const Sized& sized : kSized) {
        benchmark::RegisterBenchmark(sized.name, sized.function, Watching::Copies)
            ->Arg(2'000)
            ->ArgName("watched_copies")
            ->Unit(benchmark::kMicrosecond);
    }
    benchmark::RegisterBenchmark("CpuMemoryLine", BM_CpuMemoryLine)->Unit(benchmark::kMicrosecond);
    benchmark::RegisterBenchmark("DriveLine", BM_DriveLine)->Unit(benchmark::kMicrosecond);
    benchmark::RunSpecifiedBenchmarks();
    population.reset();
    benchmark::Shutdown();
    return 0;
}
