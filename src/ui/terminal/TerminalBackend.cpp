/*
 * Decides whether the terminal can carry the program, starts curses on it and runs message boxes.
 * TerminalFrontEnd hands out the probe and the starter as functions, and the starter chooses where
 * keys come from. The backend owns the screen and the stop signals and lends both by reference to
 * the dialog windows it creates, so it must outlive them.
 */
#include "ui/terminal/TerminalBackend.h"

#include <unistd.h>

#include <algorithm>
#include <string>
#include <utility>

#include "ui/terminal/CursesCanvas.h"
#include "ui/terminal/MessageBoxView.h"
#include "ui/terminal/TerminalDialogWindow.h"
#include "ui/terminal/TerminalScreen.h"
#include "ui/terminal/TerminalType.h"

namespace tarnweld::ui {

namespace {

Fit ProbeTerminal(bool) {
    if (isatty(STDOUT_FILENO) != 1) {
        return Fit::Absent("standard output is not a terminal");
    }
    if (const std::string why = WhyTerminalCannotCarryTheDialog(STDOUT_FILENO); !why.empty()) {
        return Fit::Broken(why);
    }
    return Fit::Suits();
}

// Keys come from the terminal itself where standard input is something else, such as a pipe
// that never ends; without a terminal to read, nobody can press a key.
std::unique_ptr<Backend> StartOnTheTerminal() {
    if (isatty(STDIN_FILENO) == 1) {
        return TerminalBackend::Start(stdout, stdin);
    }
    // If the open fails, the Keyboard is null and the screen starts without keys; the deleter does
    // not run for a null pointer.
    return TerminalBackend::Start(stdout, TerminalBackend::Keyboard(std::fopen("/dev/tty", "re")));
}

bool Dismisses(const Key& key) {
    return key.name == KeyName::Enter || key.name == KeyName::Escape;
}

}  // namespace

std::unique_ptr<TerminalBackend> TerminalBackend::Start(std::FILE* out, std::FILE* in) {
    // The constructor is private, which std::make_unique could not call.
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
    backend->screen = TerminalScreen::Open(out, in);
    return backend->screen ? std::move(backend) : nullptr;
}

std::unique_ptr<TerminalBackend> TerminalBackend::Start(std::FILE* out, Keyboard keyboard) {
    std::unique_ptr<TerminalBackend> backend(new TerminalBackend());
    // Stored before the screen opens, because curses goes on reading from this file.
    backend->keyboard = std::move(keyboard);
    backend->screen = TerminalScreen::Open(out, backend->keyboard.get());
    return backend->screen ? std::move(backend) : nullptr;
}

TerminalBackend::~TerminalBackend() = default;

void TerminalBackend::MessageBox(std::string_view text, std::string_view caption) {
    const CellRect box = MessageBoxCells(text, caption);
    CursesCanvas canvas(box.rows, box.cols);
    DrawMessageBox(canvas, text, caption);
    bool dismissed = false;
    // Without open input no key could dismiss the box, so the loop ends, or never starts, instead
    // of waiting for ever.
    while (!dismissed && screen->InputOpen()) {
        // A box of 7 by 14 on a 24 by 80 screen goes to row 8, column 33; one larger than the
        // screen starts at 0.
        canvas.Show(std::max(0, (screen->Rows() - box.rows) / 2),
                    std::max(0, (screen->Cols() - box.cols) / 2), std::nullopt);
        const TerminalScreen::Wake wake = screen->Wait(signals.fd(), -1);
        // This only looks at the stop descriptor and does not call Take, which is what leaves the
        // signal for the dialog.
        dismissed = wake.stopped || screen->HungUp() ||
                    std::any_of(wake.keys.begin(), wake.keys.end(), Dismisses);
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
    return {"terminal", ProbeTerminal, StartOnTheTerminal};
}

}  // namespace tarnweld::ui
