#include "ui/terminal/TerminalDialogWindow.h"

namespace tarnweld::ui {

TerminalDialogWindow::TerminalDialogWindow(const DialogTemplate& dialog, TerminalScreen& screen,
                                           StopSignals& signals)
    : view_(dialog),
      canvas_(view_.Grid().rows, view_.Grid().cols),
      screen_(screen),
      signals_(signals) {}

bool TerminalDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    timers_.Set(id, milliseconds, TimerSet::Clock::now());
    return true;
}

int TerminalDialogWindow::RunModal(DialogEvents& events) {
    running_ = true;
    result_ = -1;
    events.OnInitDialog();
    while (running_) {
        Show();
        const TerminalScreen::Wake wake =
            screen_.Wait(signals_.fd(), timers_.WaitMilliseconds(TimerSet::Clock::now()));
        if (signals_.Take()) {
            events.OnClose();
            continue;
        }
        Deliver(wake, events);
        FireTimers(events);
    }
    return result_;
}

void TerminalDialogWindow::EndDialog(int result) {
    if (running_) {
        running_ = false;
        result_ = result;
    }
}

void TerminalDialogWindow::Show() {
    canvas_.Clear();
    view_.Draw(canvas_);
    canvas_.Show(0, 0, view_.Cursor());
}

void TerminalDialogWindow::Deliver(const TerminalScreen::Wake& wake, DialogEvents& events) {
    for (const Key& key : wake.keys) {
        if (!running_) {
            return;
        }
        if (key.name == KeyName::Resize) {
            screen_.Repaint();
            continue;
        }
        switch (view_.HandleKey(key)) {
            case DialogView::Command::Ok:
                events.OnOK();
                break;
            case DialogView::Command::Cancel:
                events.OnCancel();
                break;
            case DialogView::Command::None:
                break;
        }
    }
}

void TerminalDialogWindow::FireTimers(DialogEvents& events) {
    for (const unsigned id : timers_.TakeDue(TimerSet::Clock::now())) {
        if (running_ && timers_.Has(id)) {
            events.OnTimer(id);
        }
    }
}

}  // namespace tarnweld::ui
