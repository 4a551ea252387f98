#include "ui/eventlog/EventLogDialogWindow.h"

#include <algorithm>
#include <utility>

namespace tarnweld::ui {

// The other window's log pane, which also hands each start and stop to the event log. The
// line is shown first, so that whatever the event log does, the window loses none.
class EventLogPane final : public PaneWindow {
public:
    EventLogPane(PaneWindow& shownIn, EventLogSink& eventLog, DialogWindow& noticesTo)
        : shown(shownIn), sink(eventLog), window(noticesTo) {}

    const PaneWindow& Shown() const { return shown; }

    std::string GetText() const override { return shown.GetText(); }
    void SetText(std::string_view text) override { shown.SetText(text); }
    void AppendText(std::string_view text) override { shown.AppendText(text); }
    void AppendWithFields(std::string_view text, const TextFields& fields) override {
        shown.AppendWithFields(text, fields);
        sink.Write(text, fields, window);
    }
    void RecordEvent(const TextFields& fields) override {
        shown.RecordEvent(fields);
        sink.Write({}, fields, window);
    }
    void LimitLines(std::size_t lines) override { shown.LimitLines(lines); }
    std::size_t GetTextLength() const override { return shown.GetTextLength(); }
    int LineFromChar(std::size_t index) const override { return shown.LineFromChar(index); }
    void LineScroll(int lines) override { shown.LineScroll(lines); }
    void SetToolTip(std::string_view text) override { shown.SetToolTip(text); }

private:
    PaneWindow& shown;
    EventLogSink& sink;
    DialogWindow& window;
};

EventLogDialogWindow::EventLogDialogWindow(std::unique_ptr<DialogWindow> shownIn,
                                           const DialogTemplate& dialog, EventLogSink& eventLog)
    : WrappingDialogWindow(std::move(shownIn)), sink(eventLog) {
    // The log is the first multi-line control.
    const auto control = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                      [](const ControlTemplate& c) { return c.multiline; });
    if (control != dialog.controls.end()) {
        logId = control->id;
    }
}

EventLogDialogWindow::~EventLogDialogWindow() = default;

// A window of the system makes its panes only when it runs, so the log pane is looked up
// whenever it is asked for.
PaneWindow* EventLogDialogWindow::Control(int id) {
    PaneWindow* const pane = Wrapped().Control(id);
    if (pane == nullptr || id != logId) {
        return pane;
    }
    if (!log || &log->Shown() != pane) {
        log = std::make_unique<EventLogPane>(*pane, sink, Wrapped());
    }
    return log.get();
}

}  // namespace tarnweld::ui
