#include "ui/Dialog.h"

#include <utility>

namespace tarnweld::ui {

CDialog::CDialog(Backend& backend, DialogTemplate dialog)
    : backend_(backend), template_(std::move(dialog)) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    window_ = backend_.CreateDialogWindow(template_);
    if (!window_) {
        return -1;
    }
    const int result = window_->RunModal(*this);
    // The wrappers outlive the window; unbound they read empty instead of dangling.
    for (CRichEditCtrl* control : bound_) {
        control->Attach(nullptr);
    }
    bound_.clear();
    window_.reset();
    return result;
}

void CDialog::EndDialog(int result) {
    if (window_) {
        window_->EndDialog(result);
    }
}

CString CDialog::GetWindowText() const {
    return window_ ? window_->GetCaption() : CString();
}

void CDialog::SetWindowText(std::string_view caption) {
    if (window_) {
        window_->SetCaption(caption);
    }
}

bool CDialog::SetTimer(unsigned id, unsigned milliseconds) {
    return window_ && window_->SetTimer(id, milliseconds);
}

void CDialog::KillTimer(unsigned id) {
    if (window_) {
        window_->KillTimer(id);
    }
}

void CDialog::SetIcon(IconSize size) {
    if (window_) {
        window_->SetIcon(size);
    }
}

void CDialog::DDX_Control(int id, CRichEditCtrl& control) {
    control.Attach(window_ ? window_->Control(id) : nullptr);
    bound_.push_back(&control);
}

bool CDialog::OnInitDialog() {
    DoDataExchange();
    return true;
}

// The close box ends the dialog through the Cancel command.
void CDialog::OnClose() {
    OnCancel();
}

void CDialog::OnOK() {
    EndDialog(kIdOk);
}

void CDialog::OnCancel() {
    EndDialog(kIdCancel);
}

}  // namespace tarnweld::ui
