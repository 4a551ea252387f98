#pragma once

#include <climits>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/CellLayout.h"
#include "ui/DialogTemplate.h"
#include "ui/terminal/Canvas.h"
#include "ui/terminal/Key.h"
#include "ui/terminal/TerminalPane.h"

namespace tarnweld::ui {

// The dialog in character cells: a frame with the caption in its top border and the focused
// pane's tool tip in the bottom one, the panes inside, and the focus that Tab and Shift-Tab
// move in template order.
class DialogView {
public:
    explicit DialogView(const DialogTemplate& dialog);

    enum class Command { None, Ok, Cancel };

    TerminalPane* Pane(int id);
    const std::string& Caption() const { return caption; }
    void SetCaption(std::string_view text) { caption = text; }
    // Shown in the bottom border in place of the focused pane's tool tip while there is one.
    void SetNotice(std::string_view text) { notice = text; }
    const CellRect& Grid() const { return grid; }
    // The cells the screen shows of the grid: where they are fewer, the last row that shows
    // says so in place of the bottom border.
    void SetScreenSize(int rows, int cols) {
        screenRows = rows;
        screenCols = cols;
    }

    // Enter and Escape belong to the dialog, as no pane keeps them; other keys go to the
    // focused pane.
    Command HandleKey(const Key& key);
    void Draw(Canvas& canvas) const;
    // The cursor shows only in a focused editable pane.
    std::optional<CellPoint> Cursor() const;

private:
    void MoveFocus(int step);
    void DrawBorderText(Canvas& canvas, int row, std::string_view text) const;
    void DrawTooSmall(Canvas& canvas) const;

    CellRect grid;
    std::string caption;
    std::string notice;
    std::vector<std::unique_ptr<TerminalPane>> panes;
    std::size_t focus = 0;
    int screenRows = INT_MAX;
    int screenCols = INT_MAX;
};

}  // namespace tarnweld::ui
