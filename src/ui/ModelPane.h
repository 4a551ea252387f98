#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/CellLayout.h"
#include "ui/DialogTemplate.h"
#include "ui/PaneText.h"

namespace tarnweld::ui {

// A pane whose text lives in a PaneText with as many visible lines as its control has rows of
// cells: the pane of every backend that needs no widget toolkit.
class ModelPane : public PaneWindow {
public:
    explicit ModelPane(const ControlTemplate& controlTemplate)
        : control(controlTemplate), text(ControlCells(controlTemplate).rows) {}

    int Id() const { return control.id; }
    bool ReadOnly() const { return control.readOnly; }
    const PaneText& Text() const { return text; }
    const std::string& ToolTip() const { return toolTip; }

    std::string GetText() const override { return text.Get(); }
    void SetText(std::string_view newText) override { text.Set(newText); }
    void AppendText(std::string_view added) override { text.Append(added); }
    void LimitLines(std::size_t lines) override { text.LimitLines(lines); }
    std::size_t GetTextLength() const override { return text.Length(); }
    int LineFromChar(std::size_t index) const override { return text.LineFromChar(index); }
    void LineScroll(int lines) override { text.LineScroll(lines); }
    void SetToolTip(std::string_view tip) override { toolTip = tip; }

protected:
    ControlTemplate control;
    PaneText text;

private:
    std::string toolTip;
};

}  // namespace tarnweld::ui
