#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/win32/RichEditPane.h"

struct HWND__;

namespace tarnweld::ui {

// Where the dialogs of one window front-end note the system's error when a dialog could not be
// made; shared, as a dialog may outlive the front-end.
struct DialogFailure {
    std::optional<unsigned long> error;
};

// A modal dialog made by the system from the program's dialog resource of the template's id;
// its controls are rich-edit controls. They exist while the dialog runs, from the moment it
// calls OnInitDialog on. The dialog's own keys and the close box come to it as the system sends
// them: Enter as OK, Escape as Cancel (or, from a multi-line pane, as the close box), the close
// box as WM_CLOSE.
class WindowDialog final : public DialogWindow {
public:
    WindowDialog(const DialogTemplate& dialog, std::shared_ptr<DialogFailure> failure);
    ~WindowDialog() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override;
    void SetCaption(std::string_view caption) override;
    void SetIcon(IconSize size) override;
    void ShowNotice(std::string_view notice) override;
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    int RunModal(DialogEvents& events) override;
    void EndDialog(int result) override;

    // What the system sends the dialog while it runs; its dialog procedure hands it here.
    std::intptr_t Receive(HWND__* dialog, unsigned message, std::uintptr_t wParam,
                          std::intptr_t lParam);

private:
    struct Pane {
        int id;
        std::unique_ptr<RichEditPane> pane;
    };

    void Open(HWND__* dialog);
    void Close();
    std::vector<RichEditPane*> Panes() const;

    DialogTemplate dialogTemplate;
    std::shared_ptr<DialogFailure> failed;
    DialogEvents* events = nullptr;
    HWND__* window = nullptr;
    HWND__* toolTips = nullptr;  // owned by the window, which destroys it
    std::vector<Pane> panes;
};

}  // namespace tarnweld::ui
