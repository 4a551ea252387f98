#pragma once

#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// The window on a desktop, drawn by Qt 6 Widgets.
FrontEnd WindowFrontEnd();

}  // namespace tarnweld::ui
