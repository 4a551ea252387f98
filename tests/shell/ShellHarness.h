#pragma once

#include <functional>
#include <string>
#include <vector>

#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "support/LogLines.h"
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
    Lines NewLogLines(const ui::MemoryDialogWindow& window) { return log_.NewLines(window); }

    ui::MemoryBackend backend;
    std::vector<std::string> arguments;

private:
    LogReader log_;
};

}  // namespace tarnweld::testing
