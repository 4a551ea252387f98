#pragma once

#include <vector>

#include "ui/DialogTemplate.h"

struct HWND__;

namespace tarnweld::ui {

// Tab stops in twips for a pane of the window, measured in the font the pane draws with: in
// the log, columns that line up and are wide enough for common names, so that only an unusual
// name pushes the rest of its own line; in a one-line pane, one stop that sets the two halves
// of a status line apart.
std::vector<long> PaneTabStops(HWND__* control, const ControlTemplate& pane);

}  // namespace tarnweld::ui
