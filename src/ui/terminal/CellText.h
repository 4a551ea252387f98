#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace tarnweld::ui {

inline constexpr int kTabStop = 8;

// The column that each tab of a line takes the text on to, in order; a tab beyond them, or one
// already past its stop, goes on to the next multiple of kTabStop.
using TabStops = std::vector<int>;

// Columns that a text made visible by VisibleText takes, tabs expanded to the next stop.
int ColumnsOf(std::string_view visible, const TabStops& stops = {});

// The characters that show columns [firstColumn, firstColumn + columns) of a visible text,
// tabs expanded. A wide character cut by either edge shows as blanks; a character that the
// locale cannot show becomes U+FFFD.
std::wstring CellLine(std::string_view visible, int firstColumn, int columns,
                      const TabStops& stops = {});

}  // namespace tarnweld::ui
