/*
 * Forwards each call to the attached pane; with none attached it does nothing or returns empty
 * text or zero. The pane is not owned: CDialog attaches it in DDX_Control and detaches it before
 * the window is destroyed.
 */
#include "ui/RichEditCtrl.h"

namespace tarnweld::ui {

CString CRichEditCtrl::GetWindowText() const {
    return pane ? pane->GetText() : CString();
}

void CRichEditCtrl::SetWindowText(std::string_view text) {
    if (pane) {
        pane->SetText(text);
    }
}

void CRichEditCtrl::AppendText(std::string_view text) {
    if (pane) {
        pane->AppendText(text);
    }
}

// Text and fields travel in one call, so the event log pane can show the line and write its entry
// together.
void CRichEditCtrl::AppendText(std::string_view text, const TextFields& fields) {
    if (pane) {
        pane->AppendWithFields(text, fields);
    }
}

void CRichEditCtrl::RecordEvent(const TextFields& fields) {
    if (pane) {
        pane->RecordEvent(fields);
    }
}

void CRichEditCtrl::LimitLines(std::size_t lines) {
    if (pane) {
        pane->LimitLines(lines);
    }
}

std::size_t CRichEditCtrl::GetTextLength() const {
    return pane ? pane->GetTextLength() : 0;
}

int CRichEditCtrl::LineFromChar(std::size_t index) const {
    return pane ? pane->LineFromChar(index) : 0;
}

void CRichEditCtrl::LineScroll(int lines) {
    if (pane) {
        pane->LineScroll(lines);
    }
}

void CRichEditCtrl::SetToolTip(std::string_view text) {
    if (pane) {
        pane->SetToolTip(text);
    }
}

}  // namespace tarnweld::ui
