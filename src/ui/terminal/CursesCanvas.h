#pragma once

#include <memory>
#include <optional>
#include <string_view>

#include "ui/terminal/Canvas.h"

namespace tarnweld::ui {

// A canvas held off screen in a curses pad, so that a terminal smaller than the canvas shows
// the part that fits.
class CursesCanvas : public Canvas {
public:
    CursesCanvas(int rowCount, int colCount);
    ~CursesCanvas() override;
    CursesCanvas(const CursesCanvas&) = delete;
    CursesCanvas& operator=(const CursesCanvas&) = delete;

    int Rows() const override { return rows; }
    int Cols() const override { return cols; }
    void Put(int row, int col, std::wstring_view text, CellStyle style) override;
    void Put(int row, int col, CellMark mark) override;
    void Frame(const CellRect& rect) override;

    void Clear();
    // Shows the canvas with its top-left cell at this screen cell and the cursor at this cell
    // of the canvas, or none.
    void Show(int screenRow, int screenCol, std::optional<CellPoint> cursor);

private:
    struct Pad;

    bool Inside(int row, int col) const { return row >= 0 && row < rows && col >= 0 && col < cols; }

    int rows;
    int cols;
    std::unique_ptr<Pad> pad;
};

}  // namespace tarnweld::ui
