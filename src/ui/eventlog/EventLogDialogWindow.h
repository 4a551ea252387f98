#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/eventlog/EventLogSink.h"

namespace tarnweld::ui {

class EventLogPane;

// A dialog window of another front-end whose log also writes its starts and stops to the
// event log. Everything else is the other window's.
class EventLogDialogWindow final : public DialogWindow {
public:
    EventLogDialogWindow(std::unique_ptr<DialogWindow> shownIn, const DialogTemplate& dialog,
                         EventLogSink& eventLog);
    ~EventLogDialogWindow() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override { return shown->GetCaption(); }
    void SetCaption(std::string_view caption) override { shown->SetCaption(caption); }
    void SetIcon(IconSize size) override { shown->SetIcon(size); }
    void ShowNotice(std::string_view notice) override { shown->ShowNotice(notice); }
    bool SetTimer(unsigned id, unsigned milliseconds) override {
        return shown->SetTimer(id, milliseconds);
    }
    void KillTimer(unsigned id) override { shown->KillTimer(id); }
    int RunModal(DialogEvents& events) override { return shown->RunModal(events); }
    void EndDialog(int result) override { shown->EndDialog(result); }

private:
    std::unique_ptr<DialogWindow> shown;
    EventLogSink& sink;
    std::optional<int> logId;           // none when the dialog has no log
    std::unique_ptr<EventLogPane> log;  // over the other window's log pane, once that exists
};

}  // namespace tarnweld::ui
