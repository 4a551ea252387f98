#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeWorkstation.h"
#include "platform/Platform.h"
#include "shell/WatchDlg.h"
#include "support/LogLines.h"
#include "ui/memory/MemoryBackend.h"

namespace tarnweld::testing {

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
        return log_.NewLines(window);
    }

    fakes::FakeWorkstation workstation;
    fakes::FakeScheduler scheduler;
    fakes::FakeProcessor processor;
    platform::Platform platform;
    ui::MemoryBackend backend;
    std::vector<std::string> arguments;

private:
    LogReader log_;
};

}  // namespace tarnweld::testing
