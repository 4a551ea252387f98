/*
 * Runs a modal dialog in a window that the backend makes for one DoModal call. The base
 * OnInitDialog runs DoDataExchange, the place to bind the wrappers through DDX_Control. With no
 * window, before and after the run, the forwarding calls do nothing or return empty or false.
 */
#include "ui/Dialog.h"

#include <utility>

namespace tarnweld::ui {

CDialog::CDialog(Backend& shownBy, DialogTemplate dialog)
    : backend(shownBy), dialogTemplate(std::move(dialog)) {}

CDialog::~CDialog() = default;

int CDialog::DoModal() {
    window = backend.CreateDialogWindow(dialogTemplate);
    // Without a window no event handler runs, and -1 is the result.
    if (!window) {
        return -1;
    }
    const int result = window->RunModal(*this);
    // The wrappers outlive the window; unbound they read empty instead of dangling.
    for (CRichEditCtrl* control : bound) {
        control->Attach(nullptr);
    }
    bound.clear();
    window.reset();
    return result;
}

void CDialog::EndDialog(int result) {
    if (window) {
        window->EndDialog(result);
    }
}

CString CDialog::GetWindowText() const {
    return window ? window->GetCaption() : CString();
}

void CDialog::SetWindowText(std::string_view caption) {
    if (window) {
        window->SetCaption(caption);
    }
}

bool CDialog::SetTimer(unsigned id, unsigned milliseconds) {
    return window && window->SetTimer(id, milliseconds);
}

void CDialog::KillTimer(unsigned id) {
    if (window) {
        window->KillTimer(id);
    }
}

void CDialog::SetIcon(IconSize size) {
    if (window) {
        window->SetIcon(size);
    }
}

void CDialog::ShowNotice(std::string_view notice) {
    if (window) {
        window->ShowNotice(notice);
    }
}

// Only the pointer is kept, so the wrapper must live until DoModal returns. It is recorded even
// when bound to null; detaching it again is harmless.
void CDialog::DDX_Control(int id, CRichEditCtrl& control) {
    control.Attach(window ? window->Control(id) : nullptr);
    bound.push_back(&control);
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
