#pragma once

#include "ui/DialogTemplate.h"

namespace tarnweld::ui {

// Dialog units to character cells: one cell is 4 units wide and 8 units high.
inline constexpr int kUnitsPerColumn = 4;
inline constexpr int kUnitsPerRow = 8;

// A rectangle of cells; row and col are its top-left cell.
struct CellRect {
    int row = 0;
    int col = 0;
    int rows = 0;
    int cols = 0;

    friend bool operator==(const CellRect&, const CellRect&) = default;
};

// The whole dialog, border included, with its top-left cell at the origin.
CellRect DialogCells(const DialogTemplate& dialog);
// A multi-line control covers the cells between its rounded edges; a single-line one takes
// the one row through its middle, as its text sits there.
CellRect ControlCells(const ControlTemplate& control);

}  // namespace tarnweld::ui
