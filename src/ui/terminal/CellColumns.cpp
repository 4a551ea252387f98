/*
 * Measures tab-separated cells line by line and turns the widest width of each column into
 * cumulative tab stops. Widths persist between calls, so a later text can widen the columns but
 * not narrow them.
 */
#include "ui/terminal/CellColumns.h"

#include <algorithm>
#include <cstddef>

namespace tarnweld::ui {

namespace {

constexpr int kColumnGap = 2;

}  // namespace

void CellColumns::Fit(std::string_view visibleLines) {
    // The bound includes size() so that the text after the last line feed is measured too, even
    // when empty; start then becomes size() + 1 and ends the loop.
    for (std::size_t start = 0; start <= visibleLines.size();) {
        const std::size_t end = std::min(visibleLines.find('\n', start), visibleLines.size());
        FitLine(visibleLines.substr(start, end - start));
        start = end + 1;
    }
}

// Only cells followed by a tab need a stop; the last cell runs to the end of the line.
void CellColumns::FitLine(std::string_view line) {
    bool moved = false;
    std::size_t column = 0;
    for (std::size_t start = 0, tab = line.find('\t'); tab != std::string_view::npos;
         start = tab + 1, tab = line.find('\t', start), ++column) {
        const int width = ColumnsOf(line.substr(start, tab - start));
        if (column == widths.size()) {
            widths.push_back(0);
        }
        if (width > widths[column]) {
            widths[column] = width;
            moved = true;
        }
    }
    if (!moved) {
        return;
    }
    // A wider column shifts each stop after it, so all are rebuilt: widths 2 and 4 give stops 4
    // and 10.
    stops.clear();
    int position = 0;
    for (const int width : widths) {
        position += width + kColumnGap;
        stops.push_back(position);
    }
}

}  // namespace tarnweld::ui
