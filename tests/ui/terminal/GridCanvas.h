/*
 * Keeps a drawn screen in memory as one wide string and one row of styles per screen row, so that
 * tests can compare whole rows. The drawing methods all store through Set, which drops cells
 * outside the grid.
 */
#pragma once

#include <cwchar>
#include <string>
#include <string_view>
#include <vector>

#include "ui/terminal/Canvas.h"

namespace tarnweld::ui {

// A canvas of plain characters to read back: frames in + - |, the scroll bar in | and #.
class GridCanvas : public Canvas {
public:
    GridCanvas(int rows, int cols)
        : cells(static_cast<std::size_t>(rows), std::wstring(static_cast<std::size_t>(cols), L' ')),
          styles(static_cast<std::size_t>(rows),
                 std::vector<CellStyle>(static_cast<std::size_t>(cols), CellStyle::Normal)) {}

    int Rows() const override { return static_cast<int>(cells.size()); }
    // Reads the first row, so a canvas needs at least one.
    int Cols() const override { return static_cast<int>(cells[0].size()); }

    void Put(int row, int col, std::wstring_view text, CellStyle style) override {
        for (const wchar_t c : text) {
            const int width = wcwidth(c);
            // A wide character is stored in its first cell only and must fit whole: in 4 columns,
            // one of width 2 at column 3 is dropped. Combining marks and unprintable characters
            // are skipped without moving on. The widths depend on the LC_CTYPE locale.
            if (width > 0 && col + width <= Cols()) {
                Set(row, col, c, style);
            }
            col += width > 0 ? width : 0;
        }
    }
    void Put(int row, int col, CellMark mark) override {
        Set(row, col, mark == CellMark::Thumb ? L'#' : L'|', CellStyle::Normal);
    }
    void Frame(const CellRect& rect) override {
        const int bottom = rect.row + rect.rows - 1;
        const int right = rect.col + rect.cols - 1;
        for (int col = rect.col; col <= right; ++col) {
            const wchar_t c = col == rect.col || col == right ? L'+' : L'-';
            Set(rect.row, col, c, CellStyle::Normal);
            Set(bottom, col, c, CellStyle::Normal);
        }
        // The corners and both horizontal edges are done, so only the rows between them get side
        // bars.
        for (int row = rect.row + 1; row < bottom; ++row) {
            Set(row, rect.col, L'|', CellStyle::Normal);
            Set(row, right, L'|', CellStyle::Normal);
        }
    }

    const std::wstring& Row(int row) const { return cells[static_cast<std::size_t>(row)]; }
    CellStyle Style(int row, int col) const {
        return styles[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)];
    }

private:
    void Set(int row, int col, wchar_t c, CellStyle style) {
        if (row >= 0 && row < Rows() && col >= 0 && col < Cols()) {
            cells[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = c;
            styles[static_cast<std::size_t>(row)][static_cast<std::size_t>(col)] = style;
        }
    }

    std::vector<std::wstring> cells;
    std::vector<std::vector<CellStyle>> styles;
};

}  // namespace tarnweld::ui
