#pragma once

#include "ui/Backend.h"
#include "ui/TimerSet.h"

namespace tarnweld::ui {

// A dialog window that runs its own loop: its timers on the monotonic clock and, between them,
// a wait for whatever else can reach the dialog. The front-ends without a toolkit of their own
// are built on it.
class PolledDialogWindow : public DialogWindow {
public:
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override;
    int RunModal(DialogEvents& events) override;
    void EndDialog(int result) override;

protected:
    bool Running() const { return running; }
    // Brings the view up to date before each wait.
    virtual void Show() {}
    // Waits until something reaches the dialog or the timeout passes (milliseconds, -1 for
    // ever), and hands it to the dialog.
    virtual void Wait(int timeoutMilliseconds, DialogEvents& events) = 0;

private:
    void FireDueTimers(DialogEvents& events);

    TimerSet timers;
    bool running = false;
    int modalResult = -1;
};

}  // namespace tarnweld::ui
