#pragma once

#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// The window: the program's dialog resource with its rich-edit panes, the usage box a message
// box of the system.
FrontEnd WindowFrontEnd();

}  // namespace tarnweld::ui
