#pragma once

#include <string>

namespace tarnweld::ui {

// Why the terminal on this descriptor, as TERM describes it, cannot carry the dialog: its type
// is unknown, or it cannot move its cursor (a dumb terminal). Empty when it can.
std::string WhyTerminalCannotCarryTheDialog(int fd);

}  // namespace tarnweld::ui
