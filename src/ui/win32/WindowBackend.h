#pragma once

#include <functional>
#include <memory>

#include "ui/Backend.h"
#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// What shows the program where the window cannot be made and standard output is redirected.
using StandIn = std::function<std::unique_ptr<Backend>()>;

// The window: the program's dialog resource with its rich-edit panes, the usage box a message
// box of the system.
FrontEnd WindowFrontEnd(StandIn standIn = {});

}  // namespace tarnweld::ui
