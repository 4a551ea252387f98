#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeWorkstation.h"
#include "platform/Platform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "support/LogLines.h"
#include "support/MemoryBackend.h"

namespace tarnweld::testing {

// The main window on the memory backend over a platform whose clock is a fake, driven by a
// test script while it runs.
class MainWindowHarness {
public:
    using Script = std::function<void(ui::MemoryDialogWindow&)>;

    MainWindowHarness(platform::Platform& platformOfTest, fakes::FakeWorkstation& fakeClock)
        : system(platformOfTest), clock(fakeClock) {}

    // Runs the main window on this command line while the script drives it.
    void Run(std::vector<std::string> commandLine, Script script) {
        backend.whileModal = std::move(script);
        linesSeen = 0;
        CWatchDlg dialog(backend, system, std::move(commandLine));
        dialog.DoModal();
    }

    // One refresh at this tick; the log lines it wrote.
    Lines RefreshAt(ui::MemoryDialogWindow& window, std::uint32_t tick) {
        clock.tick = tick;
        window.FireTimers();
        return NewLogLines(window);
    }

    // The log lines that came since the last call.
    Lines NewLogLines(const ui::MemoryDialogWindow& window) {
        Lines log = LogOf(window);
        Lines added(log.begin() + static_cast<std::ptrdiff_t>(std::min(linesSeen, log.size())),
                    log.end());
        linesSeen = log.size();
        return added;
    }

    // The whole log, without line feeds.
    static Lines LogOf(const ui::MemoryDialogWindow& window) {
        Lines lines;
        std::istringstream log(window.PaneText(kIdLogPane));
        for (std::string line; std::getline(log, line);) {
            lines.push_back(line);
        }
        return lines;
    }

    ui::MemoryBackend backend;

private:
    platform::Platform& system;
    fakes::FakeWorkstation& clock;
    std::size_t linesSeen = 0;
};

}  // namespace tarnweld::testing
