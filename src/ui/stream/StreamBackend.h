#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "ui/Backend.h"
#include "ui/StopRequests.h"

namespace tarnweld::ui {

// Shows the program as a plain stream: each text added to the log pane goes to the output
// at once, nothing else does; the usage box goes to the error stream. A request to stop closes
// the dialog like its close box. Where the output is a terminal, control characters are shown
// as escapes.
class StreamBackend final : public Backend {
public:
    StreamBackend(std::ostream& out, std::ostream& err, bool outIsTerminal,
                  std::unique_ptr<StopRequests> stopRequests);

    void MessageBox(std::string_view text, std::string_view caption) override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;

private:
    std::ostream& out;
    std::ostream& err;
    bool escapeControls;
    std::unique_ptr<StopRequests> stop;
};

}  // namespace tarnweld::ui
