#pragma once

#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/StopSignals.h"
#include "ui/TimerSet.h"
#include "ui/terminal/CursesCanvas.h"
#include "ui/terminal/DialogView.h"
#include "ui/terminal/TerminalScreen.h"

namespace tarnweld::ui {

// The dialog on a terminal: its view drawn at the top-left of the screen, its timers, the
// keys of the user and SIGINT and SIGTERM as the close box.
class TerminalDialogWindow : public DialogWindow {
public:
    TerminalDialogWindow(const DialogTemplate& dialog, TerminalScreen& screen,
                         StopSignals& signals);

    PaneWindow* Control(int id) override { return view_.Pane(id); }
    std::string GetCaption() const override { return view_.Caption(); }
    void SetCaption(std::string_view caption) override { view_.SetCaption(caption); }
    void SetIcon(IconSize) override {}
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    int RunModal(DialogEvents& events) override;
    void EndDialog(int result) override;

private:
    void Show();
    void Deliver(const TerminalScreen::Wake& wake, DialogEvents& events);
    void FireTimers(DialogEvents& events);

    DialogView view_;
    CursesCanvas canvas_;
    TerminalScreen& screen_;
    StopSignals& signals_;
    TimerSet timers_;
    bool running_ = false;
    int result_ = -1;
};

}  // namespace tarnweld::ui
