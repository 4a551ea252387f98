/*
 * Runs dialogs without a screen: the controls of a template become ModelPane objects, and the
 * whileModal callback plays the user. RunModal keeps the event handler, lets it initialize the
 * dialog and then hands the window to whileModal, which can type, click, press keys and fire
 * timers. Clicks, keys and timers reach the handler only while Running() holds, and the result
 * recorded by EndDialog is what RunModal returns. The backend records message boxes and created
 * dialogs for later inspection.
 */
#include "ui/memory/MemoryBackend.h"

#include <algorithm>

#include "ui/ModelPane.h"

namespace tarnweld::ui {

// The caption is read from template_ because the parameter has been moved from by then, so
// template_ has to be declared before caption_.
MemoryDialogWindow::MemoryDialogWindow(MemoryBackend& backend, DialogTemplate dialog)
    : backend_(backend), template_(std::move(dialog)), caption_(template_.caption) {
    for (const ControlTemplate& control : template_.controls) {
        panes_.push_back(std::make_unique<ModelPane>(control));
    }
}

MemoryDialogWindow::~MemoryDialogWindow() = default;

PaneWindow* MemoryDialogWindow::Control(int id) {
    return Find(id);
}

// Only records the interval: no clock runs here, and FireTimers decides when a timer fires.
bool MemoryDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    timers_[id] = milliseconds;
    return true;
}

int MemoryDialogWindow::RunModal(DialogEvents& events) {
    events_ = &events;
    ended_ = false;
    result_ = -1;
    events.OnInitDialog();
    // OnInitDialog may already have ended the dialog; the callback is then skipped and the result
    // stands.
    if (!ended_ && backend_.whileModal) {
        backend_.whileModal(*this);
    }
    events_ = nullptr;
    return ended_ ? result_ : -1;
}

void MemoryDialogWindow::EndDialog(int result) {
    if (Running()) {
        ended_ = true;
        result_ = result;
    }
}

void MemoryDialogWindow::FireTimers() {
    // The ids are copied first because a handler may set or kill timers, which would disturb a
    // loop over timers_ itself.
    std::vector<unsigned> due;
    for (const auto& [id, interval] : timers_) {
        due.push_back(id);
    }
    // A handler may kill a later timer or end the dialog; those do not fire.
    for (const unsigned id : due) {
        if (Running() && HasTimer(id)) {
            events_->OnTimer(id);
        }
    }
}

void MemoryDialogWindow::ClickClose() {
    if (Running()) {
        events_->OnClose();
    }
}

void MemoryDialogWindow::PressEnter() {
    if (Running()) {
        events_->OnOK();
    }
}

void MemoryDialogWindow::PressEscape() {
    if (Running()) {
        events_->OnCancel();
    }
}

void MemoryDialogWindow::TypeInPane(int id, std::string text) {
    if (ModelPane* pane = Find(id); pane != nullptr && !pane->ReadOnly()) {
        pane->SetText(text);
    }
}

unsigned MemoryDialogWindow::TimerInterval(unsigned id) const {
    const auto timer = timers_.find(id);
    return timer == timers_.end() ? 0 : timer->second;
}

std::string MemoryDialogWindow::PaneText(int id) const {
    const ModelPane* pane = Find(id);
    return pane ? pane->GetText() : std::string();
}

std::string MemoryDialogWindow::ToolTip(int id) const {
    const ModelPane* pane = Find(id);
    return pane ? pane->ToolTip() : std::string();
}

int MemoryDialogWindow::TopLine(int id) const {
    const ModelPane* pane = Find(id);
    return pane ? pane->Text().TopLine() : 0;
}

int MemoryDialogWindow::VisibleLines(int id) const {
    const ModelPane* pane = Find(id);
    return pane ? pane->Text().VisibleLines() : 0;
}

ModelPane* MemoryDialogWindow::Find(int id) const {
    const auto pane = std::find_if(panes_.begin(), panes_.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes_.end() ? nullptr : pane->get();
}

void MemoryBackend::MessageBox(std::string_view text, std::string_view caption) {
    messageBoxes.emplace_back(text, caption);
    events.push_back(MemoryEvent::MessageBoxShown);
}

std::unique_ptr<DialogWindow> MemoryBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    // A refusal returns null and leaves no DialogCreated event.
    if (refuseDialogs) {
        return nullptr;
    }
    events.push_back(MemoryEvent::DialogCreated);
    return std::make_unique<MemoryDialogWindow>(*this, dialog);
}

}  // namespace tarnweld::ui
