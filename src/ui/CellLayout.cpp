/*
 * Converts dialog-unit rectangles to character cells, keeping every size at one cell or more.
 */
#include "ui/CellLayout.h"

#include <algorithm>

namespace tarnweld::ui {

namespace {

// Rounds half up; dialog units are never negative in a template.
int ToCells(int units, int unitsPerCell) {
    // With 8 units per cell, 12 units give 32 / 16 = 2 and 11 give 30 / 16 = 1.
    return (2 * units + unitsPerCell) / (2 * unitsPerCell);
}

}  // namespace

CellRect DialogCells(const DialogTemplate& dialog) {
    return {0, 0, std::max(1, ToCells(dialog.height, kUnitsPerRow)),
            std::max(1, ToCells(dialog.width, kUnitsPerColumn))};
}

CellRect ControlCells(const ControlTemplate& control) {
    CellRect cells;
    cells.col = ToCells(control.x, kUnitsPerColumn);
    // The width is the difference of two rounded edges, so neighbours that share an edge in units
    // normally share it in cells.
    cells.cols = std::max(1, ToCells(control.x + control.width, kUnitsPerColumn) - cells.col);
    if (control.multiline) {
        cells.row = ToCells(control.y, kUnitsPerRow);
        cells.rows = std::max(1, ToCells(control.y + control.height, kUnitsPerRow) - cells.row);
    } else {
        // A single-line control takes the row that holds its vertical middle.
        cells.row = (control.y + control.height / 2) / kUnitsPerRow;
        cells.rows = 1;
    }
    return cells;
}

}  // namespace tarnweld::ui
