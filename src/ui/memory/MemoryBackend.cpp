#include "ui/memory/MemoryBackend.h"

#include <algorithm>

#include "ui/CellLayout.h"
#include "ui/PaneText.h"

namespace tarnweld::ui {

class MemoryPane : public PaneWindow {
public:
    explicit MemoryPane(const ControlTemplate& control)
        : control_(control), text_(ControlCells(control).rows) {}

    int Id() const { return control_.id; }
    bool ReadOnly() const { return control_.readOnly; }
    const PaneText& Text() const { return text_; }
    const std::string& ToolTip() const { return toolTip_; }

    std::string GetText() const override { return text_.Get(); }
    void SetText(std::string_view text) override { text_.Set(text); }
    void AppendText(std::string_view text) override { text_.Append(text); }
    void LimitLines(std::size_t lines) override { text_.LimitLines(lines); }
    std::size_t GetTextLength() const override { return text_.Length(); }
    int LineFromChar(std::size_t index) const override { return text_.LineFromChar(index); }
    void LineScroll(int lines) override { text_.LineScroll(lines); }
    void SetToolTip(std::string_view text) override { toolTip_ = text; }

private:
    ControlTemplate control_;
    ui::PaneText text_;
    std::string toolTip_;
};

MemoryDialogWindow::MemoryDialogWindow(MemoryBackend& backend, DialogTemplate dialog)
    : backend_(backend), template_(std::move(dialog)), caption_(template_.caption) {
    for (const ControlTemplate& control : template_.controls) {
        panes_.push_back(std::make_unique<MemoryPane>(control));
    }
}

MemoryDialogWindow::~MemoryDialogWindow() = default;

PaneWindow* MemoryDialogWindow::Control(int id) {
    return Find(id);
}

bool MemoryDialogWindow::SetTimer(unsigned id, unsigned milliseconds) {
    timers_[id] = milliseconds;
    return true;
}

int MemoryDialogWindow::RunModal(DialogEvents& events) {
    events_ = &events;
    ended_ = false;
    result_ = -1;
    events.OnInitDialog();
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
    if (MemoryPane* pane = Find(id); pane != nullptr && !pane->ReadOnly()) {
        pane->SetText(text);
    }
}

unsigned MemoryDialogWindow::TimerInterval(unsigned id) const {
    const auto timer = timers_.find(id);
    return timer == timers_.end() ? 0 : timer->second;
}

std::string MemoryDialogWindow::PaneText(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->GetText() : std::string();
}

std::string MemoryDialogWindow::ToolTip(int id) const {
    const MemoryPane* pane = Find(id);
    return pane ? pane->ToolTip() : std::string();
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
    const auto pane = std::find_if(panes_.begin(), panes_.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes_.end() ? nullptr : pane->get();
}

void MemoryBackend::MessageBox(std::string_view text, std::string_view caption) {
    messageBoxes.emplace_back(text, caption);
    events.push_back(MemoryEvent::MessageBoxShown);
}

std::unique_ptr<DialogWindow> MemoryBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    if (refuseDialogs) {
        return nullptr;
    }
    events.push_back(MemoryEvent::DialogCreated);
    return std::make_unique<MemoryDialogWindow>(*this, dialog);
}

}  // namespace tarnweld::ui
