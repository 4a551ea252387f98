/*
 * Measures and draws a message box. Both functions split and caption the text through the same
 * helpers, so the size that MessageBoxCells returns is the one DrawMessageBox fills, starting at
 * the canvas's top-left cell.
 */
#include "ui/terminal/MessageBoxView.h"

#include <algorithm>
#include <string>
#include <vector>

#include "ui/VisibleText.h"
#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

namespace {

constexpr std::string_view kButton = "[ OK ]";

// Empty text still gives one empty line, and a newline at the end gives an empty last one, so the
// box has at least one text row.
std::vector<std::string> VisibleLines(std::string_view text) {
    std::vector<std::string> lines;
    for (;;) {
        const std::size_t end = text.find('\n');
        lines.push_back(VisibleText(text.substr(0, end), false));
        if (end == std::string_view::npos) {
            return lines;
        }
        text.remove_prefix(end + 1);
    }
}

std::string CaptionText(std::string_view caption) {
    return " " + VisibleText(caption, false) + " ";
}

}  // namespace

CellRect MessageBoxCells(std::string_view text, std::string_view caption) {
    int inner = std::max(ColumnsOf(CaptionText(caption)), static_cast<int>(kButton.size()));
    const std::vector<std::string> lines = VisibleLines(text);
    for (const std::string& line : lines) {
        // Two lines of 10 columns under a 4-column title give inner 10 and a box of 7 rows by 14
        // columns.
        inner = std::max(inner, ColumnsOf(line));
    }
    // Border and blank on each side; above and below the lines a blank row; then the button.
    return {0, 0, static_cast<int>(lines.size()) + 5, inner + 4};
}

void DrawMessageBox(Canvas& canvas, std::string_view text, std::string_view caption) {
    const CellRect box = MessageBoxCells(text, caption);
    const int inner = box.cols - 4;
    canvas.Frame(box);
    const std::string title = CaptionText(caption);
    canvas.Put(0, 2, CellLine(title, 0, ColumnsOf(title)), CellStyle::Bold);
    int row = 2;
    for (const std::string& line : VisibleLines(text)) {
        canvas.Put(row++, 2, CellLine(line, 0, inner), CellStyle::Normal);
    }
    // In that box of 7 by 14 the button starts at column 4 of row 5, with row 4 left blank above
    // it.
    const int buttonColumn = (box.cols - static_cast<int>(kButton.size())) / 2;
    canvas.Put(row + 1, buttonColumn, CellLine(kButton, 0, static_cast<int>(kButton.size())),
               CellStyle::Reverse);
}

}  // namespace tarnweld::ui
