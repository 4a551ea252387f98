/*
 * Implements a dialog without a view: panes keep text in memory, one of them also copies what is
 * added to the log output, and notices go to the error output. The outputs and the stop object are
 * borrowed by pointer or reference, so they must outlive the window and its panes.
 */
#include "ui/stream/StreamDialogWindow.h"

#include <algorithm>

#include "ui/ModelPane.h"
#include "ui/VisibleText.h"

namespace tarnweld::ui {

// A pane that keeps its text; the log pane also prints what is added to it.
class StreamPane final : public ModelPane {
public:
    StreamPane(const ControlTemplate& controlTemplate, LogOutput* output, bool escape)
        : ModelPane(controlTemplate), log(output), escapeControls(escape) {}

    void AppendText(std::string_view added) override {
        text.Append(added);
        if (log != nullptr) {
            // The pane keeps the raw text; escaping applies to the printed copy.
            log->Write(escapeControls ? VisibleText(added, true) : std::string(added));
        }
    }

    void LimitLines(std::size_t lines) override {
        text.LimitLines(lines);
        if (log != nullptr) {
            // The queue counts texts, one for each AppendText, so an added text of three lines
            // takes one place.
            log->LimitPending(lines);
        }
    }

private:
    LogOutput* log;
    bool escapeControls;
};

StreamDialogWindow::StreamDialogWindow(const DialogTemplate& dialog, LogOutput& out, LogOutput& err,
                                       bool escapeControls, StopRequests& stopRequests)
    : caption(dialog.caption), errors(err), stop(stopRequests) {
    bool logFound = false;  // the first multi-line control is the log
    for (const ControlTemplate& control : dialog.controls) {
        const bool isLog = control.multiline && !logFound;
        logFound = logFound || isLog;
        panes.push_back(
            std::make_unique<StreamPane>(control, isLog ? &out : nullptr, escapeControls));
    }
}

// Defined here because the header only declares StreamPane, and destroying the panes needs the
// complete type.
StreamDialogWindow::~StreamDialogWindow() = default;

PaneWindow* StreamDialogWindow::Control(int id) {
    const auto pane = std::find_if(panes.begin(), panes.end(),
                                   [id](const auto& candidate) { return candidate->Id() == id; });
    return pane == panes.end() ? nullptr : pane->get();
}

void StreamDialogWindow::ShowNotice(std::string_view notice) {
    if (!notice.empty()) {
        errors.Write("tarnweld: " + std::string(notice) + '\n');
    }
}

void StreamDialogWindow::Wait(int timeoutMilliseconds, DialogEvents& events) {
    // With no keys to read, the whole timeout is spent waiting for a stop.
    if (stop.WaitForStop(timeoutMilliseconds)) {
        events.OnClose();
    }
}

}  // namespace tarnweld::ui
