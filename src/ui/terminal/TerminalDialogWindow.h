#pragma once

#include <string>
#include <string_view>

#include "ui/PolledDialogWindow.h"
#include "ui/posix/StopSignals.h"
#include "ui/terminal/CursesCanvas.h"
#include "ui/terminal/DialogView.h"
#include "ui/terminal/TerminalScreen.h"

namespace tarnweld::ui {

// The dialog on a terminal: its view drawn at the top-left of the screen, the keys of the user,
// and SIGINT, SIGTERM, SIGHUP and a terminal that hung up as the close box.
class TerminalDialogWindow final : public PolledDialogWindow {
public:
    TerminalDialogWindow(const DialogTemplate& dialog, TerminalScreen& terminal,
                         StopSignals& stopSignals);

    PaneWindow* Control(int id) override { return view.Pane(id); }
    std::string GetCaption() const override { return view.Caption(); }
    void SetCaption(std::string_view caption) override { view.SetCaption(caption); }
    void SetIcon(IconSize) override {}
    void ShowNotice(std::string_view notice) override { view.SetNotice(notice); }

private:
    void Show() override;
    void Wait(int timeoutMilliseconds, DialogEvents& events) override;
    void Deliver(const std::vector<Key>& keys, DialogEvents& events);

    DialogView view;
    CursesCanvas canvas;
    TerminalScreen& screen;
    StopSignals& signals;
};

}  // namespace tarnweld::ui
