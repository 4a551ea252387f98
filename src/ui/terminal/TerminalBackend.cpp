#include "ui/terminal/TerminalBackend.h"

#include <unistd.h>

#include <algorithm>

#include "ui/terminal/CursesCanvas.h"
#include "ui/terminal/MessageBoxView.h"
#include "ui/terminal/TerminalDialogWindow.h"
#include "ui/terminal/TerminalScreen.h"

namespace tarnweld::ui {

namespace {

Fit ProbeTerminal(bool) {
    if (isatty(STDOUT_FILENO) != 1) {
        return Fit::Absent("standard output is not a terminal");
    }
    return Fit::Suits();
}

bool Dismisses(const Key& key) {
    return key.name == KeyName::Enter || key.name == KeyName::Escape;
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Start(std::FILE* out, std::FILE* in) {
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
    backend->screen = TerminalScreen::Open(out, in);
    return backend->screen ? std::move(backend) : nullptr;
}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::MessageBox(std::string_view text, std::string_view caption) {
    const CellRect box = MessageBoxCells(text, caption);
    CursesCanvas canvas(box.rows, box.cols);
    DrawMessageBox(canvas, text, caption);
    bool dismissed = false;
    while (!dismissed && screen->InputOpen()) {
        canvas.Show(std::max(0, (screen->Rows() - box.rows) / 2),
                    std::max(0, (screen->Cols() - box.cols) / 2), std::nullopt);
        const TerminalScreen::Wake wake = screen->Wait(signals.fd(), -1);
        dismissed = wake.stopped || std::any_of(wake.keys.begin(), wake.keys.end(), Dismisses);
        if (std::any_of(wake.keys.begin(), wake.keys.end(),
                        [](const Key& key) { return key.name == KeyName::Resize; })) {
            screen->Repaint();
        }
    }
    screen->Blank();
}

std::unique_ptr<DialogWindow> TerminalBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    return std::make_unique<TerminalDialogWindow>(dialog, *screen, signals);
}

FrontEnd TerminalFrontEnd() {
    return {"terminal", ProbeTerminal, [] { return TerminalBackend::Start(); }};
}

}  // namespace tarnweld::ui
