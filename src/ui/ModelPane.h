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
    explicit ModelPane(const ControlTemplate& control)
        : control_(control), text_(ControlCells(control).rows) {}

    int Id() const { return control_.id; }
    bool ReadOnly() const { return control_.readOnly; }
    const PaneText& Text() const { return text_; }
    const std::string& ToolTip() const { return toolTip_; }

    std::string GetText() const override { return text_.Get(); }
    void SetText(std::string_view text) override { text_.Set(text); }
    void AppendText(std::string_view text) override { text_.Append(text); }
    void LimitLines(std::size_t lines) override { text_.LimitLines(lines); }
    std::size_t GetTextLength() const override { return text_.Length(); }
    int LineFromChar(std::size_t index) const override { return text_.LineFromChar(index); }
    void LineScroll(int lines) override { text_.LineScroll(lines); }
    void SetToolTip(std::string_view text) override { toolTip_ = text; }

protected:
    ControlTemplate control_;
    PaneText text_;

private:
    std::string toolTip_;
};

}  // namespace tarnweld::ui
