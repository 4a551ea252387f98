/*
 * These tests run a dialog on the backend that writes to streams instead of windows. Text appended
 * to the log pane goes to the output stream, message boxes go to the error stream, and the caption
 * and status pane show up in neither. The dialog's own timer drives each run, and the onTick
 * callback ends it or raises a signal. The backend takes over the stop signals when it is built
 * and gives them back when it is destroyed, so its lifetime matters.
 */
#include "ui/stream/StreamBackend.h"

#include <gtest/gtest.h>

#include <csignal>
#include <functional>
#include <sstream>
#include <string>
#include <vector>

#include "MainTemplate.h"
#include "ui/Dialog.h"

namespace tarnweld::ui {
namespace {

// Writes to every pane on each tick and lets the test decide what a tick does besides.
class TickingDialog : public CDialog {
public:
    explicit TickingDialog(Backend& backend) : CDialog(backend, MainTemplate()) {}

    // Called last in a tick, once ticks is raised and the status is written; it may be empty, and
    // the run then only keeps ticking.
    std::function<void(TickingDialog&)> onTick;
    std::vector<std::string> calls;
    int ticks = 0;
    CRichEditCtrl log;
    CRichEditCtrl status;

protected:
    void DoDataExchange() override {
        DDX_Control(1000, log);
        DDX_Control(1001, status);
    }
    bool OnInitDialog() override {
        CDialog::OnInitDialog();
        SetWindowText(GetWindowText() + " Refresh 10 ms");
        SetTimer(1, 10);
        return true;
    }
    void OnTimer(unsigned) override {
        ++ticks;
        status.SetWindowText("CPU : 1x2394 MHz\tMEM 256 MB:118 MB");
        if (onTick) {
            onTick(*this);
        }
    }
    void OnClose() override {
        calls.push_back("close");
        // Stops the ticks before the base class ends the run.
        KillTimer(1);
        CDialog::OnClose();
    }
};

TEST(StreamBackendTest, OnlyTheLogGoesOutAndTheUsageBoxToErrors) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBackend backend(out, err, false);
    backend.MessageBox("Please use it\nlike this", "Parameters error");
    // The caption comes first on a line of its own, and a line feed closes the text.
    EXPECT_EQ(err.str(), "Parameters error\nPlease use it\nlike this\n");
    EXPECT_EQ(out.str(), "");

    TickingDialog dialog(backend);
    dialog.onTick = [&out](TickingDialog& self) {
        self.log.AppendText("line " + std::to_string(self.ticks) + "\t\x1b[2J\n");
        EXPECT_NE(out.str().find("line " + std::to_string(self.ticks)), std::string::npos)
            << "appended text goes out at once";
        if (self.ticks == 3) {
            self.EndDialog(kIdOk);
        }
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // The escape bytes pass unchanged because the output was declared to be no terminal. The
    // status written on each tick is absent.
    EXPECT_EQ(out.str(), "line 1\t\x1b[2J\nline 2\t\x1b[2J\nline 3\t\x1b[2J\n");
}

TEST(StreamBackendTest, ControlsAreEscapedWhereTheOutputIsATerminal) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBackend backend(out, err, true);
    TickingDialog dialog(backend);
    dialog.onTick = [](TickingDialog& self) {
        self.log.AppendText("12:00:00\thost\tevil\x1b]0;x\x07 (4)\n");
        self.EndDialog(kIdOk);
    };
    dialog.DoModal();
    // Both control bytes become visible text, while the tabs between fields and the closing line
    // feed stay.
    EXPECT_EQ(out.str(), "12:00:00\thost\tevil\\x1b]0;x\\x07 (4)\n");
}

TEST(StreamBackendTest, StopSignalsActLikeTheCloseBox) {
    for (const int signal : {SIGTERM, SIGINT}) {
        std::ostringstream out;
        std::ostringstream err;
        StreamBackend backend(out, err, false);
        TickingDialog dialog(backend);
        dialog.onTick = [signal](TickingDialog& self) {
            if (self.ticks == 2) {
                // The signal arrives in the middle of the second tick. That tick finishes, the
                // dialog closes through OnClose, and no third tick follows.
                std::raise(signal);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel) << signal;
        EXPECT_EQ(dialog.ticks, 2);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
}

TEST(StreamBackendTest, SignalBeforeTheRunClosesTheDialogOnceItIsUp) {
    std::ostringstream out;
    std::ostringstream err;
    struct sigaction before {};
    // With no new action given, this only reads the handler in place.
    sigaction(SIGTERM, nullptr, &before);
    {
        // The inner block destroys the backend before the handler is read again below. The backend
        // must also exist before the raise, as the default action of SIGTERM would end the test
        // program.
        StreamBackend backend(out, err, false);
        std::raise(SIGTERM);  // as while the window object is still being built
        TickingDialog dialog(backend);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        // The close comes ahead of the first timer tick, so the early signal was kept and not
        // lost.
        EXPECT_EQ(dialog.ticks, 0);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler in place before is back";
}

}  // namespace
}  // namespace tarnweld::ui
