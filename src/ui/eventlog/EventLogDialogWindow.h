#pragma once

#include <memory>
#include <optional>

#include "ui/DialogTemplate.h"
#include "ui/WrappingDialogWindow.h"
#include "ui/eventlog/EventLogSink.h"

namespace tarnweld::ui {

class EventLogPane;

// A dialog window of another front-end whose log also writes its starts and stops to the
// event log. Everything else is the other window's.
class EventLogDialogWindow final : public WrappingDialogWindow {
public:
    EventLogDialogWindow(std::unique_ptr<DialogWindow> shownIn, const DialogTemplate& dialog,
                         EventLogSink& eventLog);
    ~EventLogDialogWindow() override;

    PaneWindow* Control(int id) override;

private:
    EventLogSink& sink;
    std::optional<int> logId;           // none when the dialog has no log
    std::unique_ptr<EventLogPane> log;  // over the other window's log pane, once that exists
};

}  // namespace tarnweld::ui
