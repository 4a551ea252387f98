#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <utility>

#include "ui/Backend.h"

namespace tarnweld::ui {

// A dialog window that shows itself through another front-end's window and changes only what
// its controls do. The wrapped window goes last, after everything of the wrapper that may still
// hand it text.
class WrappingDialogWindow : public DialogWindow {
public:
    std::string GetCaption() const override { return wrapped->GetCaption(); }
    void SetCaption(std::string_view caption) override { wrapped->SetCaption(caption); }
    void SetIcon(IconSize size) override { wrapped->SetIcon(size); }
    void ShowNotice(std::string_view notice) override { wrapped->ShowNotice(notice); }
    bool SetTimer(unsigned id, unsigned milliseconds) override {
        return wrapped->SetTimer(id, milliseconds);
    }
    void KillTimer(unsigned id) override { wrapped->KillTimer(id); }
    int RunModal(DialogEvents& events) override { return wrapped->RunModal(events); }
    void EndDialog(int result) override { wrapped->EndDialog(result); }

protected:
    explicit WrappingDialogWindow(std::unique_ptr<DialogWindow> window)
        : wrapped(std::move(window)) {}

    DialogWindow& Wrapped() const { return *wrapped; }

private:
    std::unique_ptr<DialogWindow> wrapped;
};

}  // namespace tarnweld::ui
