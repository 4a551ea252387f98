/*
 * Looks up the terminfo entry that TERM names and tells in words the first thing that rules the
 * terminal out.
 */
#include "ui/terminal/TerminalType.h"

// term.h defines macros with everyday names; it stays in this file alone.
#include <curses.h>
#include <term.h>

#include <cstdlib>

#include "text/EscapedText.h"

namespace tarnweld::ui {

std::string WhyTerminalCannotCarryTheDialog(int fd) {
    const char* type = std::getenv("TERM");
    const std::string named = "TERM=" + text::EscapedText(type != nullptr ? type : "");
    int error = 0;
    // Given somewhere to put the error, setupterm returns on failure instead of printing a message
    // and ending the program.
    if (setupterm(nullptr, fd, &error) != OK) {
        return "the terminal type " + named + " is not known";
    }
    const char* const moveCursor = tigetstr("cup");
    const bool addressable = moveCursor != nullptr && moveCursor != reinterpret_cast<char*>(-1);
    del_curterm(cur_term);
    if (!addressable) {
        return "the terminal (" + named + ") cannot move its cursor";
    }
    return {};
}

}  // namespace tarnweld::ui
