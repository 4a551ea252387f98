#pragma once

#include <memory>
#include <ostream>
#include <string>
#include <string_view>
#include <vector>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/StopSignals.h"
#include "ui/TimerSet.h"

namespace tarnweld::ui {

class StreamPane;

// A dialog with no view: it keeps its texts, runs its timers and prints its log.
class StreamDialogWindow : public DialogWindow {
public:
    StreamDialogWindow(const DialogTemplate& dialog, std::ostream& out, bool escapeControls,
                       StopSignals& signals);
    ~StreamDialogWindow() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override { return caption_; }
    void SetCaption(std::string_view caption) override { caption_ = caption; }
    void SetIcon(IconSize) override {}
    bool SetTimer(unsigned id, unsigned milliseconds) override;
    void KillTimer(unsigned id) override { timers_.Kill(id); }
    int RunModal(DialogEvents& events) override;
    void EndDialog(int result) override;

private:
    void WaitForEvent(DialogEvents& events);

    std::string caption_;
    std::vector<std::unique_ptr<StreamPane>> panes_;
    StopSignals& signals_;
    TimerSet timers_;
    bool running_ = false;
    int result_ = -1;
};

}  // namespace tarnweld::ui
