#pragma once

#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/memory/MemoryBackend.h"

namespace tarnweld::testing {

// The main window on a fake platform and the memory backend.
class ShellHarness : public fakes::FakePlatform {
public:
    using Script = std::function<void(ui::MemoryDialogWindow&)>;

    // Runs the main window on this command line while the script drives it.
    void Run(std::vector<std::string> commandLine, Script script) {
        arguments = std::move(commandLine);
        backend.whileModal = std::move(script);
        CWatchDlg dialog(backend, platform, arguments);
        dialog.DoModal();
    }

    // The log lines that came since the last call.
    std::vector<std::string> NewLogLines(const ui::MemoryDialogWindow& window) {
        std::vector<std::string> lines;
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

    ui::MemoryBackend backend;
    std::vector<std::string> arguments;

private:
    std::size_t linesSeen_ = 0;
};

}  // namespace tarnweld::testing
