#include "ui/terminal/DialogView.h"

#include <algorithm>

#include "ui/VisibleText.h"
#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

DialogView::DialogView(const DialogTemplate& dialog)
    : grid_(DialogCells(dialog)), caption_(dialog.caption) {
    for (const ControlTemplate& control : dialog.controls) {
        panes_.push_back(std::make_unique<TerminalPane>(control));
    }
}

TerminalPane* DialogView::Pane(int id) {
    const auto pane = std::find_if(panes_.begin(), panes_.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes_.end() ? nullptr : pane->get();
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
            if (!panes_.empty()) {
                panes_[focus_]->HandleKey(key);
            }
            break;
    }
    return Command::None;
}

void DialogView::MoveFocus(int step) {
    if (panes_.empty()) {
        return;
    }
    const auto count = static_cast<long>(panes_.size());
    focus_ = static_cast<std::size_t>(((static_cast<long>(focus_) + step) % count + count) % count);
}

void DialogView::Draw(Canvas& canvas) const {
    canvas.Frame(grid_);
    DrawBorderText(canvas, grid_.row, caption_);
    for (std::size_t i = 0; i < panes_.size(); ++i) {
        const TerminalPane& pane = *panes_[i];
        pane.Draw(canvas);
        if (i == focus_) {
            canvas.Put(pane.Cells().row, pane.Cells().col - 1, L">", CellStyle::Bold);
        }
    }
    if (!panes_.empty()) {
        DrawBorderText(canvas, grid_.row + grid_.rows - 1, panes_[focus_]->ToolTip());
    }
}

// Text in a border, between blanks, two cells in from the corner.
void DialogView::DrawBorderText(Canvas& canvas, int row, std::string_view text) const {
    if (text.empty()) {
        return;
    }
    const std::string visible = " " + VisibleText(text, false) + " ";
    const int room = std::max(0, grid_.cols - 4);
    canvas.Put(row, grid_.col + 2, CellLine(visible, 0, std::min(room, ColumnsOf(visible))),
               CellStyle::Bold);
}

std::optional<CellPoint> DialogView::Cursor() const {
    if (panes_.empty() || !panes_[focus_]->Editable()) {
        return std::nullopt;
    }
    return panes_[focus_]->Cursor();
}

}  // namespace tarnweld::ui
