#pragma once

#include <string_view>

#include "ui/CellLayout.h"
#include "ui/terminal/Canvas.h"

namespace tarnweld::ui {

// A message box in cells: the caption in the top border, the message's lines, and an OK
// button. The size fits the text; where the screen is smaller, the box is clipped.
CellRect MessageBoxCells(std::string_view text, std::string_view caption);
void DrawMessageBox(Canvas& canvas, std::string_view text, std::string_view caption);

}  // namespace tarnweld::ui
