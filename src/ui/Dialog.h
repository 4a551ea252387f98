#pragma once

#include <memory>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/CString.h"
#include "ui/DialogTemplate.h"
#include "ui/RichEditCtrl.h"

namespace tarnweld::ui {

// A modal dialog run by one of the backends.
class CDialog : protected DialogEvents {
public:
    CDialog(Backend& shownBy, DialogTemplate dialog);
    virtual ~CDialog();
    CDialog(const CDialog&) = delete;
    CDialog& operator=(const CDialog&) = delete;

    int DoModal();
    void EndDialog(int result);

    CString GetWindowText() const;
    void SetWindowText(std::string_view caption);
    bool SetTimer(unsigned id, unsigned milliseconds);
    void KillTimer(unsigned id);
    void SetIcon(IconSize size);
    void ShowNotice(std::string_view notice);

protected:
    // Binds the wrappers to their controls; runs inside the base OnInitDialog.
    virtual void DoDataExchange() {}
    void DDX_Control(int id, CRichEditCtrl& control);

    bool OnInitDialog() override;
    void OnTimer(unsigned) override {}
    void OnClose() override;
    void OnOK() override;
    void OnCancel() override;

private:
    Backend& backend;
    DialogTemplate dialogTemplate;
    std::unique_ptr<DialogWindow> window;
    std::vector<CRichEditCtrl*> bound;  // detached when the window goes
};

}  // namespace tarnweld::ui
