#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/PaneText.h"

struct HWND__;

namespace tarnweld::ui {

// A pane that is a rich-edit control of a dialog. Its text is kept beside the control as well,
// in UTF-8 with line feeds, so that appending to a long log costs only what is appended and a
// position in the text can be told in the control's own characters, however the control
// counts a line break. What a user types is read back before the pane is asked anything.
class RichEditPane final : public PaneWindow {
public:
    // The tool-tip window may be null: the pane then has no note.
    RichEditPane(HWND__* control, HWND__* toolTips);

    std::string GetText() const override;
    void SetText(std::string_view newText) override;
    void AppendText(std::string_view added) override;
    void LimitLines(std::size_t lines) override;
    std::size_t GetTextLength() const override;
    int LineFromChar(std::size_t index) const override;
    void LineScroll(int lines) override;
    void SetToolTip(std::string_view tip) override;

private:
    void CatchUp() const;
    void DropLinesTheTextDropped();
    void MarkUnchanged();
    long ControlIndex(std::size_t index) const;
    long EndIndex() const;

    HWND__* control;
    HWND__* toolTips;
    bool hasToolTip = false;
    // The control's text; brought up to date in the readers too, after a user's edit.
    mutable PaneText text;
};

}  // namespace tarnweld::ui
