// The walk of /proc beside the least a walk can do, on this machine's processes and with
// thousands of idle processes added.

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <string_view>

#include "FloorWalk.h"
#include "IdleProcesses.h"
#include "platform/linux/ProcWalk.h"

namespace {

using tarnweld::bench::FloorWalk;
using tarnweld::bench::IdleProcesses;
using tarnweld::linux_platform::ProcWalk;

// Counts the processes and the bytes of their names, so the walk cannot be optimised away.
class CountingVisitor final : public tarnweld::platform::ProcessVisitor {
public:
    bool OnProcessFound(std::string_view name, std::uint32_t) override {
        ++processes;
        nameBytes += name.size();
        return true;
    }

    std::size_t processes = 0;
    std::size_t nameBytes = 0;
};

// One group of extra processes at a time, kept across the runs of one benchmark and replaced
// when a benchmark asks for another count.
std::unique_ptr<IdleProcesses> extras;

// False, with the benchmark skipped, when the system would not start them all.
bool EnsureExtraProcesses(benchmark::State& state) {
    const auto count = static_cast<int>(state.range(0));
    if (!extras || extras->count() != count) {
        extras.reset();
        extras = std::make_unique<IdleProcesses>(count);
    }
    if (extras->count() != count) {
        extras.reset();
        state.SkipWithError("could not start the extra processes");
        return false;
    }
    return true;
}

void BM_ProcWalk(benchmark::State& state) {
    if (!EnsureExtraProcesses(state)) {
        return;
    }
    ProcWalk walk;
    std::size_t processes = 0;
    for (auto _ : state) {
        CountingVisitor visitor;
        benchmark::DoNotOptimize(walk.EnumerateProcesses(visitor));
        benchmark::DoNotOptimize(visitor.nameBytes);
        processes = visitor.processes;
    }
    state.counters["processes"] = static_cast<double>(processes);
}

void BM_FloorWalk(benchmark::State& state) {
    if (!EnsureExtraProcesses(state)) {
        return;
    }
    for (auto _ : state) {
        benchmark::DoNotOptimize(FloorWalk());
    }
}

}  // namespace

int main(int argc, char** argv) {
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv)) {
        return 1;
    }
    // Walk and floor side by side for each count, so each group of processes starts once.
    for (const int extra : {0, 2'000, 10'000}) {
        benchmark::RegisterBenchmark("ProcWalk", BM_ProcWalk)->Arg(extra)->ArgName("extra");
        benchmark::RegisterBenchmark("FloorWalk", BM_FloorWalk)->Arg(extra)->ArgName("extra");
    }
    benchmark::RunSpecifiedBenchmarks();
    extras.reset();
    benchmark::Shutdown();
    return 0;
}
