#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"

class QLineEdit;

namespace tarnweld::ui {

// A one-line pane; it has one line, so there is nothing to scroll or trim.
class LinePane final : public PaneWindow {
public:
    LinePane(QLineEdit& edit, const ControlTemplate& control);

    std::string GetText() const override;
    void SetText(std::string_view text) override;
    void AppendText(std::string_view text) override;
    void LimitLines(std::size_t) override {}
    std::size_t GetTextLength() const override;
    int LineFromChar(std::size_t) const override { return 0; }
    void LineScroll(int) override {}
    void SetToolTip(std::string_view text) override;

private:
    QLineEdit& edit;
};

}  // namespace tarnweld::ui
