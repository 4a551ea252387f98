#include "ui/stream/StreamBackend.h"

#include <utility>

#include "ui/stream/StreamDialogWindow.h"

namespace tarnweld::ui {

StreamBackend::StreamBackend(std::ostream& output, std::ostream& errors, bool outIsTerminal,
                             std::unique_ptr<StopRequests> stopRequests)
    : out(output), err(errors), escapeControls(outIsTerminal), stop(std::move(stopRequests)) {}

// Nobody can press OK on a stream, so the box is told and not waited on.
void StreamBackend::MessageBox(std::string_view text, std::string_view caption) {
    err << caption << '\n' << text << '\n';
    err.flush();
}

std::unique_ptr<DialogWindow> StreamBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    return std::make_unique<StreamDialogWindow>(dialog, out, escapeControls, *stop);
}

}  // namespace tarnweld::ui
