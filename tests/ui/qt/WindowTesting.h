#pragma once

#include <QDialog>
#include <QWidget>
#include <functional>
#include <string>
#include <vector>

#include "ui/Backend.h"

namespace tarnweld::fakes {

// The window backend of the test program. Its Qt application lives until the tests end.
ui::Backend& WindowBackend();

// Dialog events that record what arrived and do what the test scripts.
struct ScriptedEvents final : ui::DialogEvents {
    bool OnInitDialog() override;
    void OnTimer(unsigned id) override;
    void OnClose() override;
    void OnOK() override;
    void OnCancel() override;

    std::function<bool()> init = [] { return true; };
    std::function<void(unsigned)> timer = [](unsigned) {};
    std::function<void()> close = [] {};
    std::vector<std::string> calls;
};

// Runs the dialog modally and, once its window is active, `whileShown` inside the modal loop. A
// dialog still open when `whileShown` returns is ended with kStillOpen.
inline constexpr int kStillOpen = -7;
int RunShown(ui::DialogWindow& dialog, ScriptedEvents& events,
             const std::function<void(QDialog& frame)>& whileShown);

// The widget of a control, found by its id.
QWidget* ControlWidget(const QWidget& frame, int id);

}  // namespace tarnweld::fakes
