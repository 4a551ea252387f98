#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/PaneText.h"

struct HWND__;

namespace tarnweld::ui {

// A pane that is a rich-edit control of a dialog. Its text is kept beside the control as well,
// in UTF-8 with line feeds, so that appending to a long log costs only what is appended and a
// position in the text can be told in the control's own characters, however the control
// counts a line break. What a user types is read back before the pane is asked anything.
// A read-only multi-line pane leaves Enter to the dialog, as the other panes do; no pane has its
// whole text selected when the dialog gives it the focus back. While updates
// are held, appended text waits beside the control and nothing is painted: a rich edit costs
// far more for each write and paint than for the text it takes.
class RichEditPane final : public PaneWindow {
public:
    // The tool-tip window may be null: the pane then has no note.
    RichEditPane(HWND__* control, HWND__* toolTips);
    ~RichEditPane() override;
    RichEditPane(const RichEditPane&) = delete;
    RichEditPane& operator=(const RichEditPane&) = delete;

    std::string GetText() const override;
    void SetText(std::string_view newText) override;
    void AppendText(std::string_view added) override;
    void LimitLines(std::size_t lines) override;
    std::size_t GetTextLength() const override;
    int LineFromChar(std::size_t index) const override;
    void LineScroll(int lines) override;
    void SetToolTip(std::string_view tip) override;

    // Positions in twips from the left edge, for the text the pane holds and will be given.
    void SetTabStops(const std::vector<long>& twips);
    void HoldUpdates();
    // Writes what waits, scrolls as asked meanwhile, and paints once.
    void ReleaseUpdates();

private:
    void CatchUp() const;
    void DropLinesTheTextDropped();
    void MarkUnchanged();
    long ControlIndex(std::size_t index) const;
    long EndIndex() const;
    void MakeRoom(long heldText, std::string_view added);
    void Flush();
    int FirstVisibleLineOfText() const;

    HWND__* control;
    HWND__* toolTips;
    bool hasToolTip = false;
    bool subclassed = false;
    std::size_t lineLimit = 0;
    long longestLine = 0;  // in the control's characters, with the line break
    long textLimit;
    bool held = false;
    std::string pending;  // appended to the text, not yet to the control
    long pendingAt = 0;   // where it goes in the control
    std::optional<int> pendingTop;
    // The control's text; brought up to date in the readers too, after a user's edit.
    mutable PaneText text;
};

}  // namespace tarnweld::ui
