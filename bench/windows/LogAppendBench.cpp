// Log lines a second in the real window on Windows: refreshes that each see a batch of watched
// instances go and a new batch come, so that every refresh appends two batches of lines to the
// log pane (kept under its 10,000 lines). Needs a display (under Wine: Xvfb). Prints the median
// over the rounds. Usage: tarnweld_bench_log_windows [INSTANCES_A_REFRESH] [ROUNDS]
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <thread>
#include <vector>

#include "Desktop.h"
#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/win32/WindowBackend.h"

#include <windows.h>

namespace {

using Clock = std::chrono::steady_clock;

constexpr int kRefreshesARound = 4;

// One round: each refresh replaces every watched instance by a new one.
double LinesASecond(HWND dialog, tarnweld::fakes::FakeProcessSource& processes,
                    std::uint32_t& nextPid, std::uint32_t instances) {
    const int linesBefore = tarnweld::desktop_testing::LineCount(dialog, tarnweld::kIdLogPane);
    const auto start = Clock::now();
    for (int refresh = 0; refresh < kRefreshesARound; ++refresh) {
        processes.processes.clear();
        for (std::uint32_t i = 0; i < instances; ++i) {
            processes.processes.push_back({"worker.exe", nextPid++});
        }
        SendMessageW(dialog, WM_TIMER, 1, 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const int lines = tarnweld::desktop_testing::LineCount(dialog, tarnweld::kIdLogPane);
    return (lines - linesBefore) / seconds;
}

}  // namespace

int main(int argc, char** argv) {
    const auto instances = static_cast<std::uint32_t>(argc > 1 ? std::atoi(argv[1]) : 55);
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    if (instances == 0 || rounds <= 0) {
        std::fprintf(stderr, "usage: %s [INSTANCES_A_REFRESH] [ROUNDS]\n", argv[0]);
        return 2;
    }
    tarnweld::fakes::FakePlatform fake;
    const auto backend = tarnweld::ui::WindowFrontEnd().start();
    if (!backend) {
        std::fprintf(stderr, "no window front-end\n");
        return 1;
    }
    std::vector<double> rates;
    // A timer that never fires on its own: the refreshes are this thread's alone.
    const char* const caption = "Tarnweld Refresh 86400000 ms";
    std::thread steps([&] {
        const HWND dialog = tarnweld::desktop_testing::WaitForWindow(L"#32770", caption);
        if (dialog == nullptr) {
            return;
        }
        std::uint32_t nextPid = 1000;
        for (int round = 0; round < rounds; ++round) {
            rates.push_back(LinesASecond(dialog, fake.processes, nextPid, instances));
        }
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    tarnweld::CWatchDlg window(*backend, fake.platform, {"tarnweld", "86400000", "worker.exe"});
    window.DoModal();
    steps.join();
    if (rates.empty()) {
        std::fprintf(stderr, "the window did not come\n");
        return 1;
    }
    std::sort(rates.begin(), rates.end());
    const double median = rates[rates.size() / 2];
    std::printf("%u instances a refresh, %d refreshes a round, %d rounds\n", instances,
                kRefreshesARound, rounds);
    std::printf("log lines a second  %10.1f (median; slowest %.1f, fastest %.1f)\n", median,
                rates.front(), rates.back());
    std::printf("time a line         %10.3f ms\n", 1000.0 / median);
    return 0;
}
