#pragma once

#include <cstddef>
#include <string_view>

#include "ui/Backend.h"
#include "ui/CString.h"
#include "ui/TextFields.h"

namespace tarnweld::ui {

// Wrapper of one pane, bound to its control while the dialog runs; unbound it reads empty.
class CRichEditCtrl {
public:
    void Attach(PaneWindow* control) { pane = control; }

    CString GetWindowText() const;
    void SetWindowText(std::string_view text);
    void AppendText(std::string_view text);
    void AppendText(std::string_view text, const TextFields& fields);
    void RecordEvent(const TextFields& fields);
    void LimitLines(std::size_t lines);
    std::size_t GetTextLength() const;
    int LineFromChar(std::size_t index) const;
    void LineScroll(int lines);
    void SetToolTip(std::string_view text);

private:
    PaneWindow* pane = nullptr;
};

}  // namespace tarnweld::ui
