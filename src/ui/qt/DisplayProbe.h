#pragma once

#include "ui/FrontEnd.h"

namespace tarnweld::ui {

// Whether the display that Qt would use answers. Qt ends the whole program when it cannot
// connect to its display, so the window is chosen only where a connection was made first. The
// probe also settles which of X11 and Wayland Qt takes, unless QT_QPA_PLATFORM already says so.
Fit ProbeDisplay(bool requested);

}  // namespace tarnweld::ui
