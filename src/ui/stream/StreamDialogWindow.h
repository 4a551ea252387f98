#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "ui/DialogTemplate.h"
#include "ui/PolledDialogWindow.h"
#include "ui/StopRequests.h"
#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

class StreamPane;

// A dialog with no view: it keeps its texts, runs its timers and prints its log; a request to
// stop is its close box.
class StreamDialogWindow final : public PolledDialogWindow {
public:
    StreamDialogWindow(const DialogTemplate& dialog, LogOutput& out, LogOutput& err,
                       bool escapeControls, StopRequests& stopRequests);
    ~StreamDialogWindow() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override { return caption; }
    void SetCaption(std::string_view text) override { caption = text; }
    void SetIcon(IconSize) override {}
    void ShowNotice(std::string_view notice) override;

private:
    void Wait(int timeoutMilliseconds, DialogEvents& events) override;

    std::string caption;
    std::vector<std::unique_ptr<StreamPane>> panes;
    LogOutput& errors;
    StopRequests& stop;
};

}  // namespace tarnweld::ui
