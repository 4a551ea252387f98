// One refresh of the main window on a synthetic process list: the tracker's cost as processes
// and tracked instances grow. Names are compared as the process walk of this system compares
// them; the status lines run on fakes and cost next to nothing here.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "support/MemoryBackend.h"
#include "text/CaseFold.h"

namespace tarnweld {
namespace {

// Folds names as the process walk does.
struct SyntheticProcesses : fakes::FakeProcessSource {
protected:
    void CaselessKeyBeyondAscii(std::string_view name, std::string& key) const override {
        text::FoldCase(name, key);
    }
};

struct Synthetic {
    SyntheticProcesses processes;
    fakes::FakeWorkstation workstation;
    fakes::FakeScheduler scheduler;
    fakes::FakeProcessor processor;
    fakes::FakeMemorySource memory;
    fakes::FakeDriveSystem drives;
    fakes::FakeProcessDetails details;
    platform::Platform platform{processes, workstation, scheduler, processor,
                                memory,    drives,      details};
    ui::MemoryBackend backend;
};

// `instances` processes named after the watched programs, spread among `total` others.
std::vector<fakes::FakeProcess> ProcessList(int total, int instances) {
    static const char* const kOthers[] = {"systemd", "kworker/0:1", "bash", "sshd", "cron"};
    std::vector<fakes::FakeProcess> list;
    const int stride = instances > 0 ? total / instances : total + 1;
    for (int pid = 1; pid <= total; ++pid) {
        const int instance = pid / stride;
        const bool watched = instances > 0 && pid % stride == 0 && instance <= instances;
        // Alternate instances under each watched name, whatever the stride.
        list.push_back({watched ? (instance % 2 ? "Worker" : "helper") : kOthers[pid % 5],
                        static_cast<std::uint32_t>(pid)});
    }
    return list;
}

void Refresh(benchmark::State& state, bool churn) {
    const int total = static_cast<int>(state.range(0));
    const int instances = static_cast<int>(state.range(1));
    Synthetic synthetic;
    synthetic.processes.processes = ProcessList(total, instances);
    const std::vector<std::string> arguments = {"tarnweld", "2000", "worker", "helper", "absent"};
    synthetic.backend.whileModal = [&](ui::MemoryDialogWindow& window) {
        window.FireTimers();  // the first refresh starts every instance
        std::uint32_t nextPid = static_cast<std::uint32_t>(total) + 1;
        for (auto _ : state) {
            if (churn) {
                state.PauseTiming();
                // A tenth of the instances end and as many new ones start.
                auto& list = synthetic.processes.processes;
                int replaced = 0;
                for (auto& process : list) {
                    if (process.name != "helper" || replaced * 10 >= instances) {
                        continue;
                    }
                    process.pid = nextPid++;
                    ++replaced;
                }
                state.ResumeTiming();
            }
            synthetic.workstation.tick += 2000;
            window.FireTimers();
        }
        window.ClickClose();
    };
    CWatchDlg dialog(synthetic.backend, synthetic.platform, arguments);
    dialog.DoModal();
    state.SetComplexityN(total + instances);
}

void SteadyRefresh(benchmark::State& state) {
    Refresh(state, false);
}

void ChurningRefresh(benchmark::State& state) {
    Refresh(state, true);
}

// Processes, then tracked instances among them.
void Sizes(benchmark::internal::Benchmark* benchmark) {
    for (const int total : {1'000, 2'500, 5'000, 10'000, 20'000}) {
        for (const int instances : {10, 500, 1'000, 2'000}) {
            if (instances <= total) {
                benchmark->Args({total, instances});
            }
        }
    }
    benchmark->Unit(benchmark::kMicrosecond);
}

BENCHMARK(SteadyRefresh)->Apply(Sizes);
BENCHMARK(ChurningRefresh)->Apply(Sizes);

}  // namespace
}  // namespace tarnweld

BENCHMARK_MAIN();
