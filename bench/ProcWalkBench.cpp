// The walk of /proc beside the least a walk can do, on this machine's processes and with
// thousands of idle processes added.

#include <benchmark/benchmark.h>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string_view>
#include <vector>

#include "platform/linux/ProcWalk.h"

namespace {

using tarnweld::linux_platform::ProcWalk;

// Counts the processes and the bytes of their names, so the walk cannot be optimised away.
class CountingVisitor : public tarnweld::platform::ProcessVisitor {
public:
    bool OnProcessFound(std::string_view name, std::uint32_t) override {
        ++processes;
        nameBytes += name.size();
        return true;
    }

    std::size_t processes = 0;
    std::size_t nameBytes = 0;
};

// The floor: list /proc and read each PID/stat once, nothing more.
std::size_t FloorWalk() {
    DIR* const directory = opendir("/proc");
    if (!directory) {
        return 0;
    }
    const int rootFd = dirfd(directory);
    std::size_t bytes = 0;
    char path[300];
    char stat[1024];
    while (const dirent* const entry = readdir(directory)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
        const int fd = openat(rootFd, path, O_RDONLY | O_CLOEXEC);
        if (fd < 0) {
            continue;
        }
        const ssize_t count = read(fd, stat, sizeof stat);
        close(fd);
        bytes += count > 0 ? static_cast<std::size_t>(count) : 0;
    }
    closedir(directory);
    return bytes;
}

// Idle child processes with a short name, all killed and reaped when this goes away. A child
// also dies with the benchmark should it end without unwinding.
class IdleProcesses {
public:
    // Starts as many as it can; count() tells how many.
    explicit IdleProcesses(int count) {
        int ready[2];
        if (pipe(ready) != 0) {
            return;
        }
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t child = fork();
            if (child < 0) {
                break;
            }
            if (child == 0) {
                prctl(PR_SET_PDEATHSIG, SIGKILL);
                if (getppid() != parent) {
                    _exit(0);
                }
                prctl(PR_SET_NAME, "tw-idle");
                const char byte = 1;
                if (write(ready[1], &byte, 1) != 1) {
                    _exit(1);
                }
                for (;;) {
                    pause();
                }
            }
            children_.push_back(child);
        }
        close(ready[1]);
        // Every child has its own name before any walk is timed.
        char byte;
        for (std::size_t got = 0; got < children_.size() && read(ready[0], &byte, 1) == 1;) {
            ++got;
        }
        close(ready[0]);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;
    ~IdleProcesses() { Reap(); }

    int count() const { return static_cast<int>(children_.size()); }

private:
    void Reap() {
        for (const pid_t child : children_) {
            kill(child, SIGKILL);
        }
        for (const pid_t child : children_) {
            waitpid(child, nullptr, 0);
        }
        children_.clear();
    }

    std::vector<pid_t> children_;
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
