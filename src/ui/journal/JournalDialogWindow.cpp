#include "ui/journal/JournalDialogWindow.h"

#include <algorithm>
#include <mutex>
#include <utility>

#include "ui/ModelPane.h"

namespace tarnweld::ui {

// Keeps its text like every pane; sends what is added to the journal, and to the stream's log
// only what the journal does not take, so that no line is lost and none is written twice. The
// stream's log is reached from the journal's sending thread too, hence its lock.
class JournalPane final : public ModelPane {
public:
    JournalPane(const ControlTemplate& controlTemplate, JournalLog& journalLog,
                PaneWindow* streamLog)
        : ModelPane(controlTemplate), journal(journalLog), stream(streamLog) {
        journal.Start([this](std::string_view added, const TextFields& fields) {
            // An event without a line has nothing to show on the stream.
            if (added.empty()) {
                return;
            }
            const std::lock_guard lock(streamMutex);
            if (stream != nullptr) {
                stream->AppendWithFields(added, fields);
            }
        });
    }
    ~JournalPane() override { journal.Stop(); }
    JournalPane(const JournalPane&) = delete;
    JournalPane& operator=(const JournalPane&) = delete;

    void AppendText(std::string_view added) override { AppendWithFields(added, {}); }
    void AppendWithFields(std::string_view added, const TextFields& fields) override {
        text.Append(added);
        journal.Send(added, fields);
    }
    void RecordEvent(const TextFields& fields) override { journal.Send({}, fields); }
    void LimitLines(std::size_t lines) override {
        ModelPane::LimitLines(lines);
        journal.LimitPending(lines);
        const std::lock_guard lock(streamMutex);
        if (stream != nullptr) {
            stream->LimitLines(lines);
        }
    }

private:
    JournalLog& journal;
    std::mutex streamMutex;
    PaneWindow* stream;
};

JournalDialogWindow::JournalDialogWindow(std::unique_ptr<DialogWindow> streamWindow,
                                         const DialogTemplate& dialog, JournalLog& journal)
    : WrappingDialogWindow(std::move(streamWindow)) {
    // The log is the first multi-line control, as for the stream.
    const auto control = std::find_if(dialog.controls.begin(), dialog.controls.end(),
                                      [](const ControlTemplate& c) { return c.multiline; });
    if (control != dialog.controls.end()) {
        log = std::make_unique<JournalPane>(*control, journal, Wrapped().Control(control->id));
    }
}

JournalDialogWindow::~JournalDialogWindow() = default;

PaneWindow* JournalDialogWindow::Control(int id) {
    return log && log->Id() == id ? log.get() : Wrapped().Control(id);
}

}  // namespace tarnweld::ui
