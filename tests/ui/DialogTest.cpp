/*
 * These tests drive the dialog and application classes against a backend held in memory. DoModal
 * creates a window, initialisation binds the text wrappers to its panes, and the backend's
 * whileModal callback then plays the user until something ends the run. TestDialog records each
 * handler it enters in calls, so most checks compare that list, order included. The callback has
 * to be set before DoModal, because it is the only place where a test can reach the running
 * window.
 */
#include "ui/Dialog.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/MemoryBackend.h"
#include "ui/WinApp.h"

namespace tarnweld::ui {
namespace {

DialogTemplate TwoPanes() {
    DialogTemplate dialog{102, "Test", 0, 0, 320, 211, {}};
    dialog.controls.push_back({1000, 7, 7, 306, 154, true, true, true});
    dialog.controls.push_back({1003, 7, 191, 306, 14});
    return dialog;
}

// Overrides the handlers to note their order, then passes on to the base class where the default
// behaviour is wanted. The members are public so that tests can read the wrappers and the record
// directly.
class TestDialog : public CDialog {
public:
    explicit TestDialog(Backend& shownBy) : CDialog(shownBy, TwoPanes()) {}

    CRichEditCtrl log;
    CRichEditCtrl edit;
    std::vector<std::string> calls;
    // Zero starts no timers; a test that wants them sets this before DoModal, since only
    // OnInitDialog reads it.
    unsigned timerInterval = 0;

protected:
    void DoDataExchange() override {
        calls.push_back("exchange");
        DDX_Control(1003, edit);
        DDX_Control(1000, log);
    }
    bool OnInitDialog() override {
        // Reads the wrapper before the base class has run the data exchange, to show that an
        // unbound wrapper gives empty text.
        calls.push_back("unbound text '" + log.GetWindowText() + "'");
        // This call is what reaches DoDataExchange. It must come before the write to log, which
        // would otherwise go to a wrapper with no pane.
        CDialog::OnInitDialog();
        log.SetWindowText("bound");
        if (timerInterval != 0) {
            SetTimer(1, timerInterval);
            SetTimer(5, timerInterval * 2);
        }
        return true;
    }
    void OnTimer(unsigned id) override {
        calls.push_back("timer " + std::to_string(id));
        KillTimer(5);  // a later timer killed by an earlier one does not fire
    }
    void OnCancel() override {
        calls.push_back("cancel");
        CDialog::OnCancel();
    }
};

TEST(DialogTest, InitialisationBindsTheWrappersToTheirPanesForTheRunOnly) {
    MemoryBackend backend;
    TestDialog dialog(backend);
    // The dialog and the backend are captured by reference, so both must outlive the run; here
    // they are locals of the test and do.
    backend.whileModal = [&](MemoryDialogWindow& window) {
        EXPECT_EQ(window.PaneText(1000), "bound");
        window.TypeInPane(1003, "typed");
        window.TypeInPane(1000, "refused");  // read-only
        EXPECT_EQ(dialog.edit.GetWindowText(), "typed");
        EXPECT_EQ(dialog.log.GetWindowText(), "bound");
        // An id that no control of the template has gives null rather than a pane.
        EXPECT_EQ(window.Control(4242), nullptr);
        window.PressEnter();
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    // The first entry shows empty text although the pane was later set, and it stands before the
    // exchange: that is the order inside OnInitDialog.
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"unbound text ''", "exchange"}));
    // The window is gone: the wrappers read empty and ignore writes.
    dialog.log.SetWindowText("late");
    dialog.log.LineScroll(3);
    EXPECT_EQ(dialog.log.GetWindowText(), "");
    EXPECT_EQ(dialog.log.GetTextLength(), 0u);
    EXPECT_EQ(dialog.log.LineFromChar(5), 0);
}

TEST(DialogTest, DefaultHandlersEndTheRunWithTheirResult) {
    struct Case {
        const char* name;
        // A null action leaves the run without an end of its own, and DoModal then returns -1.
        void (MemoryDialogWindow::*act)();
        int result;
        std::vector<std::string> calls;
    };
    const Case cases[] = {
        {"close box goes through Cancel", &MemoryDialogWindow::ClickClose, kIdCancel, {"cancel"}},
        {"Enter", &MemoryDialogWindow::PressEnter, kIdOk, {}},
        {"Escape", &MemoryDialogWindow::PressEscape, kIdCancel, {"cancel"}},
        {"nothing", nullptr, -1, {}},
    };
    for (const Case& c : cases) {
        MemoryBackend backend;
        TestDialog dialog(backend);
        backend.whileModal = [&](MemoryDialogWindow& window) {
            if (c.act != nullptr) {
                (window.*c.act)();
                EXPECT_TRUE(window.ended());
                (window.*c.act)();  // after the end nothing more is delivered
            }
        };
        EXPECT_EQ(dialog.DoModal(), c.result) << c.name;
        // Drops the two entries that initialisation always records, the unbound text and the
        // exchange, so that only what the action caused is compared.
        dialog.calls.erase(dialog.calls.begin(), dialog.calls.begin() + 2);
        EXPECT_EQ(dialog.calls, c.calls) << c.name;
    }
}

TEST(DialogTest, TimersFireInIdOrderUntilKilledOrTheDialogEnds) {
    MemoryBackend backend;
    TestDialog dialog(backend);
    dialog.timerInterval = 2000;
    backend.whileModal = [&](MemoryDialogWindow& window) {
        EXPECT_EQ(window.TimerInterval(1), 2000u);
        EXPECT_EQ(window.TimerInterval(5), 4000u);
        EXPECT_EQ(window.TimerInterval(7), 0u);
        // Both timers are due here, but the handler of timer 1 kills timer 5 before its turn, so
        // only "timer 1" is recorded. The second call fires timer 1 again, and the third comes
        // after the close and adds nothing.
        window.FireTimers();
        EXPECT_FALSE(window.HasTimer(5));
        window.FireTimers();
        window.ClickClose();
        window.FireTimers();
    };
    dialog.DoModal();
    EXPECT_EQ(dialog.calls, (std::vector<std::string>{"unbound text ''", "exchange", "timer 1",
                                                      "timer 1", "cancel"}));
}

TEST(DialogTest, CaptionAndIconsReachTheWindowOnlyWhileItRuns) {
    MemoryBackend backend;
    TestDialog dialog(backend);
    dialog.SetWindowText("ignored");
    EXPECT_EQ(dialog.GetWindowText(), "");
    // A timer needs a running window, so the request is refused before DoModal.
    EXPECT_FALSE(dialog.SetTimer(1, 10));
    backend.whileModal = [&](MemoryDialogWindow& window) {
        EXPECT_EQ(dialog.GetWindowText(), "Test");
        dialog.SetWindowText(dialog.GetWindowText() + " Refresh 2000 ms");
        EXPECT_EQ(window.GetCaption(), "Test Refresh 2000 ms");
        dialog.SetIcon(IconSize::Big);
        dialog.SetIcon(IconSize::Small);
        EXPECT_EQ(window.icons, (std::vector<IconSize>{IconSize::Big, IconSize::Small}));
        // Any number can end the run, and DoModal hands it back unchanged.
        dialog.EndDialog(7);
    };
    EXPECT_EQ(dialog.DoModal(), 7);
    EXPECT_EQ(dialog.GetWindowText(), "");
}

TEST(DialogTest, DialogThatCannotBeCreatedReturnsAtOnce) {
    MemoryBackend backend;
    backend.refuseDialogs = true;
    TestDialog dialog(backend);
    EXPECT_EQ(dialog.DoModal(), -1);
    // Not even the initialisation handler runs when the window is refused, so handlers may rely on
    // a window being there.
    EXPECT_TRUE(dialog.calls.empty());
}

class TestApp : public CWinApp {
public:
    std::vector<std::string> seen;

protected:
    bool InitInstance() override {
        // The box is shown before the dialog is made, which fixes the order of events checked in
        // the test below.
        GetBackend().MessageBox("text", "caption");
        TestDialog dialog(GetBackend());
        dialog.DoModal();
        seen = Arguments();
        // Run still returns 0 after this false: the dialog has already come and gone here.
        return false;
    }
};

TEST(DialogTest, ApplicationRunsItsStartUpOnTheGivenBackend) {
    MemoryBackend backend;
    TestApp app;
    EXPECT_EQ(app.Run(backend, {"tarnweld", "2000", "sleep"}), 0);
    EXPECT_EQ(app.seen, (std::vector<std::string>{"tarnweld", "2000", "sleep"}));
    EXPECT_EQ(backend.messageBoxes,
              (std::vector<std::pair<std::string, std::string>>{{"text", "caption"}}));
    EXPECT_EQ(backend.events,
              (std::vector<MemoryEvent>{MemoryEvent::MessageBoxShown, MemoryEvent::DialogCreated}));
}

}  // namespace
}  // namespace tarnweld::ui
