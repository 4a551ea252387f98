#pragma once

#include <string>
#include <string_view>

namespace tarnweld::ui {

inline constexpr int kTabStop = 8;

// Columns that a text made visible by VisibleText takes, tabs expanded to the next stop.
int ColumnsOf(std::string_view visible);

// The characters that show columns [firstColumn, firstColumn + columns) of a visible text,
// tabs expanded. A wide character cut by either edge shows as blanks; a character that the
// locale cannot show becomes U+FFFD.
std::wstring CellLine(std::string_view visible, int firstColumn, int columns);

}  // namespace tarnweld::ui
