#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "ui/Backend.h"
#include "ui/StopSignals.h"

namespace tarnweld::ui {

// Shows the program as a plain stream: each text added to the log pane goes to the output
// at once, nothing else does; the usage box goes to the error stream. SIGINT and SIGTERM
// close the dialog like its close box. Where the output is a terminal, control characters
// are shown as escapes.
class StreamBackend : public Backend {
public:
    StreamBackend(std::ostream& out, std::ostream& err, bool outIsTerminal);

    void MessageBox(std::string_view text, std::string_view caption) override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;

private:
    std::ostream& out_;
    std::ostream& err_;
    bool outIsTerminal_;
    StopSignals signals_;
};

}  // namespace tarnweld::ui
