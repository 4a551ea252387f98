#include "ui/PolledDialogWindow.h"

namespace tarnweld::ui {

bool PolledDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    timers.Set(id, milliseconds, TimerSet::Clock::now());
    return true;
}

void PolledDialogWindow::KillTimer(unsigned id) {
    timers.Kill(id);
}

int PolledDialogWindow::RunModal(DialogEvents& events) {
    running = true;
    modalResult = -1;
    events.OnInitDialog();
    while (running) {
        Show();
        Wait(timers.WaitMilliseconds(TimerSet::Clock::now()), events);
        FireDueTimers(events);
    }
    return modalResult;
}

void PolledDialogWindow::EndDialog(int result) {
    if (running) {
        running = false;
        modalResult = result;
    }
}

// A handler may end the dialog or kill a later timer; those do not fire. The next tick is due
// one interval after this one was handled.
void PolledDialogWindow::FireDueTimers(DialogEvents& events) {
    for (const unsigned id : timers.TakeDue(TimerSet::Clock::now())) {
        if (running && timers.Has(id)) {
            events.OnTimer(id);
        }
        timers.Rearm(id, TimerSet::Clock::now());
    }
}

}  // namespace tarnweld::ui
