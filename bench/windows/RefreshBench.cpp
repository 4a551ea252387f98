// One whole refresh of the main window on the Windows platform (snapshot, tracker, both status
// lines) beside the floor, a bare tool-help walk (snapshot, Process32First/Next, close), with a
// few dozen watched helper processes running. Prints the medians and their ratio.
// Usage: tarnweld_bench_refresh_windows HELPER.exe [HELPERS]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "cpu/CpuInfo.h"
#include "platform/NativePlatform.h"
#include "process/ProcessSnapshot.h"
#include "shell/WatchDlg.h"
#include "support/MemoryBackend.h"
#include "system/DriveList.h"
#include "system/MemoryInfo.h"

#include <windows.h>

#include <tlhelp32.h>

namespace {

using Clock = std::chrono::steady_clock;

// An odd number of rounds leaves a true middle one: of nine sorted values, index 4 has four on
// each side.
constexpr int kRounds = 9;
// A round times 40 calls together, so reading the clock twice is spread over 40 steps instead of
// weighing on each one.
constexpr int kIterations = 40;

// The helpers, ended when it goes.
class Helpers {
public:
    // A helper that fails to start is skipped without an error, so Count() can be lower than
    // count. A count of zero or less starts none, which is also what std::atoi yields for text
    // that is not a number.
    Helpers(const std::string& program, int count) {
        for (int i = 0; i < count; ++i) {
            STARTUPINFOA startup{};
            startup.cb = sizeof startup;
            PROCESS_INFORMATION started{};
            // The quotes keep a path with spaces together as one argument. The string is a local,
            // non-const one because CreateProcess takes its command line as a writable buffer.
            std::string commandLine = "\"" + program + "\" 600";
            if (CreateProcessA(program.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0,
                               nullptr, nullptr, &startup, &started)) {
                // Only the process handle is needed later. It stays open until the destructor,
                // which also keeps Windows from giving the helper's pid to another process in the
                // meantime.
                CloseHandle(started.hThread);
                processes.push_back(started.hProcess);
            }
        }
    }
    ~Helpers() {
        for (const HANDLE process : processes) {
            TerminateProcess(process, 0);
            CloseHandle(process);
        }
    }
    // A copy would hold the same handles, and both destructors would then terminate and close
    // them.
    Helpers(const Helpers&) = delete;
    Helpers& operator=(const Helpers&) = delete;

    std::size_t Count() const { return processes.size(); }

private:
    std::vector<HANDLE> processes;
};

std::size_t FloorWalk() {
    std::size_t count = 0;
    const HANDLE snapshot = CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    PROCESSENTRY32 entry{};
    // Process32First fails unless dwSize is set beforehand.
    entry.dwSize = sizeof entry;
    for (BOOL found = Process32First(snapshot, &entry); found;
         found = Process32Next(snapshot, &entry)) {
        ++count;
    }
    CloseHandle(snapshot);
    return count;
}

template <typename Step>
double MedianMicroseconds(Step step) {
    // Each entry is a mean over one round's calls. Taking the median of those means keeps a single
    // round disturbed by other load from shifting the result.
    std::vector<double> rounds;
    for (int round = 0; round < kRounds; ++round) {
        const auto start = Clock::now();
        for (int i = 0; i < kIterations; ++i) {
            step();
        }
        rounds.push_back(std::chrono::duration<double, std::micro>(Clock::now() - start).count() /
                         kIterations);
    }
    std::sort(rounds.begin(), rounds.end());
    return rounds[rounds.size() / 2];
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s HELPER.exe [HELPERS]\n", argv[0]);
        return 2;
    }
    // This object lives until main returns, so the helpers run through every measurement and are
    // ended afterwards.
    const Helpers helpers(argv[1], argc > 2 ? std::atoi(argv[2]) : 40);
    Sleep(2000);
    // Keeps what follows the last slash or backslash: "C:\bin\helper.exe" becomes "helper.exe".
    // Without a separator, find_last_of returns npos, adding 1 wraps it to 0, and the whole
    // argument is kept.
    const std::string helperName =
        std::string(argv[1]).substr(std::string(argv[1]).find_last_of("\\/") + 1);

    tarnweld::platform::NativePlatform native;
    tarnweld::platform::Platform& system = native.Interfaces();
    tarnweld::ui::MemoryBackend backend;
    double floor = 0;
    double refresh = 0;
    // This has to be set before DoModal, as it does the measuring with the dialog's window and
    // leaves the results in floor and refresh.
    backend.whileModal = [&](tarnweld::ui::MemoryDialogWindow& window) {
        window.FireTimers();  // the helpers' start lines
        floor = MedianMicroseconds([] { FloorWalk(); });
        refresh = MedianMicroseconds([&window] { window.FireTimers(); });
        window.ClickClose();
    };
    tarnweld::CWatchDlg dialog(backend, system, {"tarnweld", "2000", helperName});
    dialog.DoModal();

    // The parts of a refresh, for where its time goes.
    const double snapshot = MedianMicroseconds([&system] {
        tarnweld::CProcessSnapshot processes(system.processes);
        processes.LoadProcessLibraries();
        processes.EnumerateProcesses();
    });
    tarnweld::CCpuInfo cpu(system.processor, system.scheduler, false, false);
    tarnweld::CMemoryInfo memory(system.memory);
    const double cpuAndMemory = MedianMicroseconds([&] {
        cpu.QueryProcessorCount();
        memory.Refresh();
    });
    tarnweld::CDriveList drives(system.drives, tarnweld::DriveKindFixed);
    const double driveLine =
        MedianMicroseconds([&drives] { drives.Enumerate(tarnweld::DriveKindFixed); });

    std::printf("processes %zu (helpers %zu)\n", FloorWalk(), helpers.Count());
    std::printf("floor walk      %10.1f us\n", floor);
    std::printf("whole refresh   %10.1f us\n", refresh);
    // With a floor of 500 us and a refresh of 750 us this prints 1.50. The parts below were timed
    // separately, so they need not add up to the whole refresh.
    std::printf("ratio           %10.2f\n", refresh / floor);
    std::printf("  snapshot      %10.1f us\n", snapshot);
    std::printf("  cpu, memory   %10.1f us\n", cpuAndMemory);
    std::printf("  drive line    %10.1f us (%zu fixed drives)\n", driveLine, drives.drives.size());
    return 0;
}
