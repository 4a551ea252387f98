#include "ui/stream/StreamDialogWindow.h"

#include <poll.h>

#include <algorithm>

#include "ui/CellLayout.h"
#include "ui/ModelPane.h"
#include "ui/VisibleText.h"

namespace tarnweld::ui {

// A pane that keeps its text; the log pane also prints what is added to it.
// Prints what is appended when it is the log.
class StreamPane : public ModelPane {
public:
    StreamPane(const ControlTemplate& control, std::ostream* log, bool escapeControls)
        : ModelPane(control), log_(log), escapeControls_(escapeControls) {}

    void AppendText(std::string_view text) override {
        text_.Append(text);
        if (log_ != nullptr) {
            *log_ << (escapeControls_ ? VisibleText(text, true) : std::string(text));
            log_->flush();
        }
    }

private:
    std::ostream* log_;
    bool escapeControls_;
};

StreamDialogWindow::StreamDialogWindow(const DialogTemplate& dialog, std::ostream& out,
                                       bool escapeControls, StopSignals& signals)
    : caption_(dialog.caption), signals_(signals) {
    bool logFound = false;  // the first multi-line control is the log
    for (const ControlTemplate& control : dialog.controls) {
        const bool isLog = control.multiline && !logFound;
        logFound = logFound || isLog;
        panes_.push_back(
            std::make_unique<StreamPane>(control, isLog ? &out : nullptr, escapeControls));
    }
}

StreamDialogWindow::~StreamDialogWindow() = default;

PaneWindow* StreamDialogWindow::Control(int id) {
    const auto pane = std::find_if(panes_.begin(), panes_.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes_.end() ? nullptr : pane->get();
}

bool StreamDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    timers_.Set(id, milliseconds, TimerSet::Clock::now());
    return true;
}

int StreamDialogWindow::RunModal(DialogEvents& events) {
    running_ = true;
    result_ = -1;
    events.OnInitDialog();
    while (running_) {
        WaitForEvent(events);
    }
    return result_;
}

void StreamDialogWindow::EndDialog(int result) {
    if (running_) {
        running_ = false;
        result_ = result;
    }
}

// Waits for the next timer or a stop signal, then delivers what came.
void StreamDialogWindow::WaitForEvent(DialogEvents& events) {
    pollfd signal{signals_.fd(), POLLIN, 0};
    poll(&signal, 1, timers_.WaitMilliseconds(TimerSet::Clock::now()));
    if (signals_.Take()) {
        events.OnClose();
        return;
    }
    for (const unsigned id : timers_.TakeDue(TimerSet::Clock::now())) {
        if (running_ && timers_.Has(id)) {
            events.OnTimer(id);
        }
    }
}

}  // namespace tarnweld::ui
