#pragma once

#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeWorkstation.h"
#include "platform/Platform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/memory/MemoryBackend.h"

namespace tarnweld::testing {

using Lines = std::vector<std::string>;

inline std::string StartLine(const std::string& name, std::uint32_t pid, const char* idleGap) {
    return "12:34:56\tWORKSTATION\t" + name + " (" + std::to_string(pid) + ")\t00:00:00\t" +
           idleGap;
}

inline std::string StopLine(const std::string& name, std::uint32_t pid, const char* runTime) {
    return "12:34:56\tWORKSTATION\t" + name + " (" + std::to_string(pid) + ")\t" + runTime +
           "\t00:00:00";
}

// The main window on the memory backend, over a process list, memory status and drives that
// may be the real ones or stand-ins that break on demand; clock, scheduler and processor are
// fakes.
class FaultHarness {
public:
    using Script = std::function<void(ui::MemoryDialogWindow&)>;

    FaultHarness(platform::ProcessSource& processes, platform::MemorySource& memory,
                 platform::DriveSystem& drives)
        : platform{processes, workstation, scheduler, processor, memory, drives} {}

    void Run(std::vector<std::string> commandLine, Script script) {
        arguments = std::move(commandLine);
        backend.whileModal = std::move(script);
        CWatchDlg dialog(backend, platform, arguments);
        dialog.DoModal();
    }

    // One refresh at this tick; the log lines it wrote.
    Lines RefreshAt(ui::MemoryDialogWindow& window, std::uint32_t tick) {
        workstation.tick = tick;
        window.FireTimers();
        Lines lines;
        std::istringstream log(window.PaneText(kIdLogPane));
        std::string line;
        for (std::size_t index = 0; std::getline(log, line); ++index) {
            if (index >= linesSeen_) {
                lines.push_back(line);
            }
        }
        linesSeen_ += lines.size();
        return lines;
    }

    fakes::FakeWorkstation workstation;
    fakes::FakeScheduler scheduler;
    fakes::FakeProcessor processor;
    platform::Platform platform;
    ui::MemoryBackend backend;
    std::vector<std::string> arguments;

private:
    std::size_t linesSeen_ = 0;
};

}  // namespace tarnweld::testing
