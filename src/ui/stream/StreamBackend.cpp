#include "ui/stream/StreamBackend.h"

#include "ui/stream/StreamDialogWindow.h"

namespace tarnweld::ui {

StreamBackend::StreamBackend(std::ostream& out, std::ostream& err, bool outIsTerminal)
    : out_(out), err_(err), outIsTerminal_(outIsTerminal) {}

// Nobody can press OK on a stream, so the box is told and not waited on.
void StreamBackend::MessageBox(std::string_view text, std::string_view caption) {
    err_ << caption << '\n' << text << '\n';
    err_.flush();
}

std::unique_ptr<DialogWindow> StreamBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    return std::make_unique<StreamDialogWindow>(dialog, out_, outIsTerminal_, signals_);
}

}  // namespace tarnweld::ui
