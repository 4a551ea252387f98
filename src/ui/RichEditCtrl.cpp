#include "ui/RichEditCtrl.h"

namespace tarnweld::ui {

CString CRichEditCtrl::GetWindowText() const {
    return pane_ ? pane_->GetText() : CString();
}

void CRichEditCtrl::SetWindowText(std::string_view text) {
    if (pane_) {
        pane_->SetText(text);
    }
}

void CRichEditCtrl::AppendText(std::string_view text) {
    if (pane_) {
        pane_->AppendText(text);
    }
}

void CRichEditCtrl::LimitLines(std::size_t lines) {
    if (pane_) {
        pane_->LimitLines(lines);
    }
}

std::size_t CRichEditCtrl::GetTextLength() const {
    return pane_ ? pane_->GetTextLength() : 0;
}

int CRichEditCtrl::LineFromChar(std::size_t index) const {
    return pane_ ? pane_->LineFromChar(index) : 0;
}

void CRichEditCtrl::LineScroll(int lines) {
    if (pane_) {
        pane_->LineScroll(lines);
    }
}

void CRichEditCtrl::SetToolTip(std::string_view text) {
    if (pane_) {
        pane_->SetToolTip(text);
    }
}

}  // namespace tarnweld::ui
