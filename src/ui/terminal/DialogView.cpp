/*
 * Lays a dialog out on character cells, routes keys and draws the result. HandleKey turns Enter
 * and Escape into commands, lets Tab move the focus and hands other keys to the focused pane. Draw
 * paints from back to front: frame, caption, panes, bottom border text and finally the too-small
 * notice over them. The same focus index picks the key target, the marker, the tooltip and the
 * cursor.
 */
#include "ui/terminal/DialogView.h"

#include <algorithm>
#include <string>

#include "ui/VisibleText.h"
#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

DialogView::DialogView(const DialogTemplate& dialog)
    : grid(DialogCells(dialog)), caption(dialog.caption) {
    for (const ControlTemplate& control : dialog.controls) {
        panes.push_back(std::make_unique<TerminalPane>(control));
    }
}

// The view keeps ownership of the pane; an id that no control has gives null.
TerminalPane* DialogView::Pane(int id) {
    const auto pane = std::find_if(panes.begin(), panes.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes.end() ? nullptr : pane->get();
}

DialogView::Command DialogView::HandleKey(const Key& key) {
    switch (key.name) {
        case KeyName::Enter:
            return Command::Ok;
        case KeyName::Escape:
            return Command::Cancel;
        case KeyName::Tab:
            MoveFocus(1);
            break;
        case KeyName::BackTab:
            MoveFocus(-1);
            break;
        default:
            if (!panes.empty()) {
                panes[focus]->HandleKey(key);
            }
            break;
    }
    return Command::None;
}

void DialogView::MoveFocus(int step) {
    if (panes.empty()) {
        return;
    }
    const auto count = static_cast<long>(panes.size());
    // Signed arithmetic lets the focus step below zero, and adding count undoes the negative
    // remainder: with 3 panes, focus 0 and step -1 give (-1 + 3) % 3 = 2.
    focus = static_cast<std::size_t>(((static_cast<long>(focus) + step) % count + count) % count);
}

void DialogView::Draw(Canvas& canvas) const {
    canvas.Frame(grid);
    DrawBorderText(canvas, grid.row, caption);
    for (std::size_t i = 0; i < panes.size(); ++i) {
        const TerminalPane& pane = *panes[i];
        pane.Draw(canvas);
        if (i == focus) {
            // The focus marker sits in the cell just left of the pane, outside its own cells.
            canvas.Put(pane.Cells().row, pane.Cells().col - 1, L">", CellStyle::Bold);
        }
    }
    // A notice takes the place of the focused pane's tooltip, as both use the bottom border.
    if (!notice.empty()) {
        DrawBorderText(canvas, grid.row + grid.rows - 1, notice);
    } else if (!panes.empty()) {
        DrawBorderText(canvas, grid.row + grid.rows - 1, panes[focus]->ToolTip());
    }
    // Must come last, since its frame overwrites cells that the panes have drawn.
    DrawTooSmall(canvas);
}

// The bottom border and the status lines are out of sight: what is in sight gets a frame of its
// own, whose bottom border says why.
void DialogView::DrawTooSmall(Canvas& canvas) const {
    // The window needs its offset plus its size, counted from the canvas origin.
    if (screenRows >= grid.row + grid.rows && screenCols >= grid.col + grid.cols) {
        return;
    }
    // The last row in sight: a window ending at row 30 on a 24-row screen gives 23.
    const int row = std::min(screenRows, grid.row + grid.rows) - 1;
    const int cols = std::min(screenCols, grid.col + grid.cols);
    if (row < 0 || cols < 2) {
        return;
    }
    canvas.Frame({.row = 0, .col = 0, .rows = row + 1, .cols = cols});
    // The new frame runs along row 0 and covers the caption when the grid starts there, so the
    // caption is drawn again.
    DrawBorderText(canvas, grid.row, caption);
    const std::string said = " the terminal is too small: " + std::to_string(screenCols) + "x" +
                             std::to_string(screenRows) + " of the " +
                             std::to_string(grid.col + grid.cols) + "x" +
                             std::to_string(grid.row + grid.rows) + " the window needs ";
    // The text starts two cells in and loses four columns to the border: 40 columns leave 36 for
    // it. At a width of 4 or less no text is left.
    canvas.Put(row, std::min(2, cols - 1),
               CellLine(said, 0, std::min(std::max(0, cols - 4), ColumnsOf(said))),
               CellStyle::Bold);
}

// Text in a border, between blanks, two cells in from the corner.
void DialogView::DrawBorderText(Canvas& canvas, int row, std::string_view text) const {
    if (text.empty()) {
        return;
    }
    // Measuring comes after VisibleText, because the visible form can be wider than the raw text.
    const std::string visible = " " + VisibleText(text, false) + " ";
    const int room = std::max(0, grid.cols - 4);
    canvas.Put(row, grid.col + 2, CellLine(visible, 0, std::min(room, ColumnsOf(visible))),
               CellStyle::Bold);
}

std::optional<CellPoint> DialogView::Cursor() const {
    // Without an editable pane in focus there is no cursor, which CursesCanvas::Show takes as a
    // request to hide it.
    if (panes.empty() || !panes[focus]->Editable()) {
        return std::nullopt;
    }
    return panes[focus]->Cursor();
}

}  // namespace tarnweld::ui
