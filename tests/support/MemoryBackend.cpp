/*
 * Plays the part of a windowing system without a screen. The backend creates a dialog window from
 * a template, the window builds one pane per control, and RunModal connects it to the dialog's
 * event handler. There is no message loop: the test's script runs inside RunModal and causes
 * events by calling the window, which passes them on only while the dialog is running. EndDialog
 * just records the answer, and RunModal returns it once the script is done.
 */
#include "support/MemoryBackend.h"

#include <algorithm>

#include "ui/ModelPane.h"

namespace tarnweld::ui {

// A pane that can also keep every text added to it with its fields.
class MemoryPane final : public ModelPane {
public:
    // The choice is fixed here, so changing keepAppended on the backend later does not affect
    // panes that already exist.
    MemoryPane(const ControlTemplate& controlTemplate, bool keepAppended)
        : ModelPane(controlTemplate), keep(keepAppended) {}

    // Goes through the other method with empty fields, so plain texts are kept in the same list
    // and order.
    void AppendText(std::string_view added) override { AppendWithFields(added, {}); }
    void AppendWithFields(std::string_view added, const TextFields& fields) override {
        text.Append(added);
        if (keep) {
            appended.push_back({std::string(added), fields});
        }
    }
    void RecordEvent(const TextFields& fields) override {
        if (keep) {
            recorded.push_back(fields);
        }
    }

    std::vector<Appended> appended;
    std::vector<TextFields> recorded;

private:
    bool keep;
};

// The caption is read from the member, since the parameter has been moved from by then. This needs
// dialogTemplate declared before caption in the class.
MemoryDialogWindow::MemoryDialogWindow(MemoryBackend& shownBy, DialogTemplate dialog)
    : backend(shownBy), dialogTemplate(std::move(dialog)), caption(dialogTemplate.caption) {
    for (const ControlTemplate& control : dialogTemplate.controls) {
        panes.push_back(std::make_unique<MemoryPane>(control, backend.keepAppended));
    }
}

// Defined here because destroying the panes needs the complete MemoryPane, which the header only
// declares.
MemoryDialogWindow::~MemoryDialogWindow() = default;

PaneWindow* MemoryDialogWindow::Control(int id) {
    return Find(id);
}

bool MemoryDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    // The interval is only stored; setting an id again replaces it.
    timers[id] = milliseconds;
    return true;
}

int MemoryDialogWindow::RunModal(DialogEvents& dialog) {
    // Set before OnInitDialog, because EndDialog is ignored while no handler is connected and a
    // dialog may end itself there. The script is then skipped.
    events = &dialog;
    hasEnded = false;
    result = -1;
    dialog.OnInitDialog();
    if (!hasEnded && backend.whileModal) {
        backend.whileModal(*this);
    }
    events = nullptr;
    return hasEnded ? result : -1;
}

void MemoryDialogWindow::EndDialog(int answer) {
    // The first answer stands; a second call changes nothing.
    if (Running()) {
        hasEnded = true;
        result = answer;
    }
}

void MemoryDialogWindow::FireTimers() {
    // The ids are copied first because a handler may erase from the map while it is being walked.
    // A timer added by a handler waits for the next call.
    std::vector<unsigned> due;
    for (const auto& [id, interval] : timers) {
        due.push_back(id);
    }
    // A handler may kill a later timer or end the dialog; those do not fire.
    for (const unsigned id : due) {
        if (Running() && HasTimer(id)) {
            events->OnTimer(id);
        }
    }
}

void MemoryDialogWindow::FireTimer(unsigned id) {
    if (Running() && HasTimer(id)) {
        events->OnTimer(id);
    }
}

void MemoryDialogWindow::ClickClose() {
    if (Running()) {
        events->OnClose();
    }
}

void MemoryDialogWindow::PressEnter() {
    if (Running()) {
        events->OnOK();
    }
}

void MemoryDialogWindow::PressEscape() {
    if (Running()) {
        events->OnCancel();
    }
}

void MemoryDialogWindow::TypeInPane(int id, std::string text) {
    if (ModelPane* pane = Find(id); pane != nullptr && !pane->ReadOnly()) {
        pane->SetText(text);
    }
}

unsigned MemoryDialogWindow::TimerInterval(unsigned id) const {
    const auto timer = timers.find(id);
    // A result of 0 means there is no such timer.
    return timer == timers.end() ? 0 : timer->second;
}

std::string MemoryDialogWindow::PaneText(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->GetText() : std::string();
}

std::string MemoryDialogWindow::ToolTip(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->ToolTip() : std::string();
}

std::vector<Appended> MemoryDialogWindow::AppendedTo(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->appended : std::vector<Appended>();
}

std::vector<TextFields> MemoryDialogWindow::RecordedIn(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->recorded : std::vector<TextFields>();
}

int MemoryDialogWindow::TopLine(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->Text().TopLine() : 0;
}

int MemoryDialogWindow::VisibleLines(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->Text().VisibleLines() : 0;
}

MemoryPane* MemoryDialogWindow::Find(int id) const {
    // The first pane with the id wins; an unknown id gives null, which the callers turn into empty
    // results.
    const auto pane = std::find_if(panes.begin(), panes.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes.end() ? nullptr : pane->get();
}

void MemoryBackend::MessageBox(std::string_view text, std::string_view caption) {
    messageBoxes.emplace_back(text, caption);
    events.push_back(MemoryEvent::MessageBoxShown);
}

bool MemoryBackend::InitRichEdit() {
    events.push_back(MemoryEvent::RichEditInitialised);
    return true;
}

std::unique_ptr<DialogWindow> MemoryBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    if (refuseDialogs) {
        // A refused dialog leaves no DialogCreated event.
        return nullptr;
    }
    events.push_back(MemoryEvent::DialogCreated);
    // The window keeps a reference to this backend, which must outlive it.
    return std::make_unique<MemoryDialogWindow>(*this, dialog);
}

}  // namespace tarnweld::ui
