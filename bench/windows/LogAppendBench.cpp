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

struct Round {
    double linesASecond = 0;
    double processorMillisecondsALine = 0;  // of the window's thread
};

double ProcessorSeconds(HANDLE thread) {
    FILETIME created{};
    FILETIME exited{};
    FILETIME kernel{};
    FILETIME user{};
    GetThreadTimes(thread, &created, &exited, &kernel, &user);
    const auto ticks = [](const FILETIME& time) {
        return static_cast<double>((std::uint64_t{time.dwHighDateTime} << 32) | time.dwLowDateTime);
    };
    return (ticks(kernel) + ticks(user)) / 1e7;
}

// One round: each refresh replaces every watched instance by a new one.
Round MeasureRound(HWND dialog, HANDLE windowThread, tarnweld::fakes::FakeProcessSource& processes,
                   std::uint32_t& nextPid, std::uint32_t instances) {
    const int linesBefore = tarnweld::desktop_testing::LineCount(dialog, tarnweld::kIdLogPane);
    const double processorBefore = ProcessorSeconds(windowThread);
    const auto start = Clock::now();
    for (int refresh = 0; refresh < kRefreshesARound; ++refresh) {
        processes.processes.clear();
        for (std::uint32_t i = 0; i < instances; ++i) {
            processes.processes.push_back({"worker.exe", nextPid++});
        }
        SendMessageW(dialog, WM_TIMER, 1, 0);
    }
    const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
    const double processor = ProcessorSeconds(windowThread) - processorBefore;
    const int lines =
        tarnweld::desktop_testing::LineCount(dialog, tarnweld::kIdLogPane) - linesBefore;
    return {lines / seconds, processor * 1000 / lines};
}

template <typename Field>
std::vector<double> Sorted(const std::vector<Round>& rounds, Field field) {
    std::vector<double> values;
    for (const Round& round : rounds) {
        values.push_back(round.*field);
    }
    std::sort(values.begin(), values.end());
    return values;
}

}  // namespace

int main(int argc, char** argv) {
    const auto instances = static_cast<std::uint32_t>(argc > 1 ? std::atoi(argv[1]) : 55);
    const int roundCount = argc > 2 ? std::atoi(argv[2]) : 5;
    if (instances == 0 || roundCount <= 0) {
        std::fprintf(stderr, "usage: %s [INSTANCES_A_REFRESH] [ROUNDS]\n", argv[0]);
        return 2;
    }
    tarnweld::fakes::FakePlatform fake;
    const auto backend = tarnweld::ui::WindowFrontEnd().start();
    if (!backend) {
        std::fprintf(stderr, "no window front-end\n");
        return 1;
    }
    std::vector<Round> rounds;
    // A timer that never fires on its own: the refreshes are this thread's alone.
    const char* const caption = "Tarnweld Refresh 86400000 ms";
    std::thread steps([&] {
        const HWND dialog = tarnweld::desktop_testing::WaitForWindow(L"#32770", caption);
        if (dialog == nullptr) {
            return;
        }
        const HANDLE windowThread =
            OpenThread(THREAD_QUERY_INFORMATION, FALSE, GetWindowThreadProcessId(dialog, nullptr));
        std::uint32_t nextPid = 1000;
        for (int round = 0; round < roundCount; ++round) {
            rounds.push_back(
                MeasureRound(dialog, windowThread, fake.processes, nextPid, instances));
        }
        CloseHandle(windowThread);
        PostMessageW(dialog, WM_CLOSE, 0, 0);
    });
    tarnweld::CWatchDlg window(*backend, fake.platform, {"tarnweld", "86400000", "worker.exe"});
    window.DoModal();
    steps.join();
    if (rounds.empty()) {
        std::fprintf(stderr, "the window did not come\n");
        return 1;
    }
    const std::vector<double> rates = Sorted(rounds, &Round::linesASecond);
    const std::vector<double> processor = Sorted(rounds, &Round::processorMillisecondsALine);
    std::printf("%u instances a refresh, %d refreshes a round, %d rounds\n", instances,
                kRefreshesARound, roundCount);
    std::printf("log lines a second  %10.1f (median; slowest %.1f, fastest %.1f)\n",
                rates[rates.size() / 2], rates.front(), rates.back());
    std::printf("time a line         %10.3f ms\n", 1000.0 / rates[rates.size() / 2]);
    std::printf("processor a line    %10.3f ms of the window's thread (median)\n",
                processor[processor.size() / 2]);
    return 0;
}
