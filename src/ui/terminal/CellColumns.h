#pragma once

#include <string_view>
#include <vector>

#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

// Tab stops that put the tab-separated cells of a pane's lines under one another: each column
// is as wide as the widest cell seen in it, plus a gap. Columns only widen, so lines already
// shown never lose their alignment.
class CellColumns {
public:
    // Widens the columns to hold the cells of these lines (a visible text, lines separated by
    // line feeds).
    void Fit(std::string_view visibleLines);
    const TabStops& Stops() const { return stops; }

private:
    void FitLine(std::string_view line);

    std::vector<int> widths;
    TabStops stops;
};

}  // namespace tarnweld::ui
