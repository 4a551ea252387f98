#pragma once

#include <memory>
#include <string_view>

#include "ui/Backend.h"
#include "ui/eventlog/EventLog.h"
#include "ui/eventlog/EventLogSink.h"

namespace tarnweld::ui {

// Another front-end with the event log beside its log: each start and stop added to the log
// is shown as before and also written to the event log. Everything else is the other
// front-end's.
class EventLogBackend final : public Backend {
public:
    EventLogBackend(std::unique_ptr<EventLog> eventLog, std::unique_ptr<Backend> shownBy);

    void MessageBox(std::string_view text, std::string_view caption) override {
        shown->MessageBox(text, caption);
    }
    bool InitRichEdit() override { return shown->InitRichEdit(); }
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;
    int Finish() override { return shown->Finish(); }

private:
    EventLogSink sink;
    std::unique_ptr<Backend> shown;
};

}  // namespace tarnweld::ui
