/*
 * These tests pin how a dialog template's units become rows and columns of a character grid.
 * Expected rectangles read row, column, rows, columns, while templates give x before y.
 */
#include "ui/CellLayout.h"

#include <gtest/gtest.h>

namespace tarnweld::ui {
namespace {

TEST(CellLayoutTest, MainDialogFitsAnEightyByTwentySixGrid) {
    DialogTemplate dialog;
    dialog.width = 320;
    dialog.height = 211;
    EXPECT_EQ(DialogCells(dialog), (CellRect{0, 0, 26, 80}));
}

TEST(CellLayoutTest, ControlsLandInsideTheBorderWithoutOverlap) {
    struct Case {
        ControlTemplate control;
        CellRect cells;
    };
    // The panes take rows 1 to 19, 21, 22 and 24 and columns 2 to 77, inside the 26 by 80 grid.
    const Case cases[] = {
        {{1000, 7, 7, 306, 154, true}, {1, 2, 19, 76}},
        {{1001, 7, 161, 306, 14}, {21, 2, 1, 76}},
        {{1002, 7, 176, 306, 14}, {22, 2, 1, 76}},
        {{1003, 7, 191, 306, 14}, {24, 2, 1, 76}},
        {{9, 0, 0, 0, 0, true}, {0, 0, 1, 1}},  // a control of no size still has a cell
        {{9, 2, 4, 2, 4}, {0, 1, 1, 1}},        // halves round up
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ControlCells(c.control), c.cells) << "control " << c.control.id;
    }
}

}  // namespace
}  // namespace tarnweld::ui
