#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/CellLayout.h"
#include "ui/DialogTemplate.h"
#include "ui/PaneText.h"
#include "ui/terminal/Canvas.h"
#include "ui/terminal/Key.h"

namespace tarnweld::ui {

// One pane in character cells. Read-only panes scroll with the arrow and page keys; an
// editable one takes printable keys and edits its one line at a cursor.
class TerminalPane : public PaneWindow {
public:
    explicit TerminalPane(const ControlTemplate& control);

    int Id() const { return control_.id; }
    const CellRect& Cells() const { return cells_; }
    bool Editable() const { return !control_.readOnly; }
    const std::string& ToolTip() const { return toolTip_; }

    std::string GetText() const override { return text_.Get(); }
    void SetText(std::string_view text) override;
    void AppendText(std::string_view text) override { text_.Append(text); }
    void LimitLines(std::size_t lines) override { text_.LimitLines(lines); }
    std::size_t GetTextLength() const override { return text_.Length(); }
    int LineFromChar(std::size_t index) const override { return text_.LineFromChar(index); }
    void LineScroll(int lines) override { text_.LineScroll(lines); }
    void SetToolTip(std::string_view text) override { toolTip_ = text; }

    void HandleKey(const Key& key);
    // Draws the text; a pane with more lines than rows also gets a scroll bar just right of it.
    void Draw(Canvas& canvas) const;
    // Where the cursor of an editable pane shows.
    CellPoint Cursor() const;

private:
    void Edit(const Key& key);
    void Scroll(const Key& key);
    void Insert(char32_t character);
    void KeepCursorInView();
    std::string VisibleLine(int line) const;
    int WidestVisibleLine() const;
    void DrawScrollBar(Canvas& canvas) const;

    ControlTemplate control_;
    CellRect cells_;
    PaneText text_;
    std::string toolTip_;
    std::size_t cursor_ = 0;  // byte index in the text of an editable pane
    int firstColumn_ = 0;     // horizontal scroll
};

}  // namespace tarnweld::ui
