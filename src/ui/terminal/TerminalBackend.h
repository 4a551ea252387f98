#pragma once

#include <cstdio>
#include <memory>
#include <string_view>

#include "ui/Backend.h"
#include "ui/FrontEnd.h"
#include "ui/posix/StopSignals.h"

namespace tarnweld::ui {

class TerminalScreen;

// Shows the program on a character terminal through curses, from the first use until this
// goes, when the terminal is left as it was.
class TerminalBackend : public Backend {
public:
    struct FileCloser {
        void operator()(std::FILE* file) const { std::fclose(file); }
    };
    using Keyboard = std::unique_ptr<std::FILE, FileCloser>;

    // Null when the terminal cannot be driven. Keys are read from in; with none, nobody can
    // press a key.
    static std::unique_ptr<TerminalBackend> Start(std::FILE* out, std::FILE* in);
    // The same with keys from a file of its own, closed when this goes.
    static std::unique_ptr<TerminalBackend> Start(std::FILE* out, Keyboard keyboard);
    ~TerminalBackend() override;

    // A centred box that Enter or Escape dismisses; a stop signal dismisses it too and stays
    // pending, so that the dialog that follows closes at once.
    void MessageBox(std::string_view text, std::string_view caption) override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;

private:
    TerminalBackend() = default;

    // First, so that curses finds SIGINT and SIGTERM taken and leaves them to us.
    StopSignals signals;
    Keyboard keyboard;  // outlives the screen that reads it
    std::unique_ptr<TerminalScreen> screen;
};

// The dialog in character cells on the terminal that standard output is.
FrontEnd TerminalFrontEnd();

}  // namespace tarnweld::ui
