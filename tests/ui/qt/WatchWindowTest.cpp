/*
 * Opens the watching dialog in real Qt windows over a fake platform and checks what a user would
 * see. A modal call blocks until its window closes, so each test looks at the window from a QTimer
 * that fires inside the modal loop: RunWindow starts one for the dialog alone, and the usage-box
 * test polls with its own while the application runs. Results needed after the window has gone are
 * kept in locals captured by reference.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <functional>
#include <string>
#include <vector>

#include "fakes/FakePlatform.h"
#include "shell/WatchApp.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "ui/qt/WindowTesting.h"

namespace tarnweld {
namespace {

using fakes::ControlWidget;
using fakes::WindowBackend;

// The program on a fake platform, shown in real windows.
class WatchWindowTest : public ::testing::Test, public fakes::FakePlatform {
protected:
    // Runs the main window on this command line; `whileShown` gets its frame once it is up.
    void RunWindow(const std::vector<std::string>& commandLine,
                   const std::function<void(QDialog& frame)>& whileShown) {
        QTimer shown;
        shown.setSingleShot(true);
        QObject::connect(&shown, &QTimer::timeout, [&] {
            auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
            ASSERT_NE(frame, nullptr);
            EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
            whileShown(*frame);
            // A callback may have closed the window itself. Otherwise it is closed here, because
            // DoModal returns only once the dialog ends.
            if (frame->isVisible()) {
                frame->close();
            }
        });
        // A zero timeout still waits for an event loop, so the timer can start before the dialog
        // is built and fire once DoModal runs its loop.
        shown.start(0);
        CWatchDlg dialog(WindowBackend(), platform, commandLine);
        dialog.DoModal();
    }

    // Looks the timer up by object name and dereferences it unchecked, so the frame must already
    // have its refresh timer.
    static QTimer& RefreshTimer(const QDialog& frame) {
        return *frame.findChild<QTimer*>("timer 1");
    }

    // The id must be that of a pane: a control that is neither kind of edit would give a null
    // pointer here.
    static QString Text(const QDialog& frame, int id) {
        if (const auto* log = qobject_cast<QPlainTextEdit*>(ControlWidget(frame, id))) {
            return log->toPlainText();
        }
        return qobject_cast<QLineEdit*>(ControlWidget(frame, id))->text();
    }
};

// "3000" is used as given, while "abc" is no number and falls back to 2000. The spinner still
// shows its starting "|" because the first tick is seconds away.
TEST_F(WatchWindowTest, CaptionAndRefreshTimerFollowTheIntervalArgument) {
    const struct {
        const char* argument;
        const char* caption;
        int interval;
    } cases[] = {{"3000", "Tarnweld Refresh 3000 ms", 3000},
                 {"abc", "Tarnweld Refresh 2000 ms", 2000}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.argument);
        RunWindow({"tarnweld", c.argument}, [&](QDialog& frame) {
            EXPECT_EQ(frame.windowTitle(), c.caption);
            EXPECT_EQ(RefreshTimer(frame).interval(), c.interval);
            EXPECT_TRUE(RefreshTimer(frame).isActive());
            EXPECT_EQ(Text(frame, kIdSpinnerPane), "|");
            EXPECT_EQ(QApplication::focusWidget(), ControlWidget(frame, kIdLogPane));
        });
    }
}

TEST_F(WatchWindowTest, EachTickTurnsTheSpinnerAndLogsWatchedPrograms) {
    // The argument "SLEEP" has to match "sleep" here, so the comparison must ignore case.
    processes.processes = {{"init", 1}, {"sleep", 4242}};
    std::vector<QString> spinner;
    RunWindow({"tarnweld", "2000", "SLEEP"}, [&](QDialog& frame) {
        QTimer& refresh = RefreshTimer(frame);
        // Connected after the dialog's own handler, so it sees each tick's result.
        QObject::connect(&refresh, &QTimer::timeout,
                         [&] { spinner.push_back(Text(frame, kIdSpinnerPane)); });
        // Changing the interval of a running timer restarts it, so four ticks take milliseconds
        // instead of eight seconds.
        refresh.setInterval(1);
        ASSERT_TRUE(QTest::qWaitFor([&] { return spinner.size() >= 4; }));
        refresh.stop();
        EXPECT_TRUE(Text(frame, kIdLogPane).contains("\tsleep (4242)\t00:00:00\t00:00:00\n"));
        EXPECT_TRUE(Text(frame, kIdCpuMemoryPane).startsWith("CPU : "));
    });
    // More than four ticks may arrive before the wait notices. The first four are one full turn
    // from the initial "|": "/", "-", "\", then "|" again.
    spinner.resize(4);
    EXPECT_EQ(spinner, (std::vector<QString>{"/", "-", "\\", "|"}));
}

TEST_F(WatchWindowTest, CloseBoxStopsTheRefreshBeforeTheWindowGoes) {
    // Starts as true so that the final check fails unless the handler really saw a stopped timer.
    bool activeAtEnd = true;
    bool ended = false;
    RunWindow({"tarnweld", "2000"}, [&](QDialog& frame) {
        QObject::connect(&frame, &QDialog::finished, [&] {
            ended = true;
            activeAtEnd = RefreshTimer(frame).isActive();
        });
        frame.close();
    });
    EXPECT_TRUE(ended);
    EXPECT_FALSE(activeAtEnd);
}

TEST_F(WatchWindowTest, WithoutArgumentsTheUsageBoxComesBeforeTheWindow) {
    std::vector<QString> modals;
    QTimer watch;
    QObject::connect(&watch, &QTimer::timeout, [&] {
        QWidget* modal = QApplication::activeModalWidget();
        // The poll meets the same modal window repeatedly, so a title equal to the last one
        // recorded is skipped.
        if (modal == nullptr || (!modals.empty() && modals.back() == modal->windowTitle())) {
            return;
        }
        // Recorded before the window is dismissed, so that a poll during the dismissal does not
        // handle it twice.
        modals.push_back(modal->windowTitle());
        if (auto* box = qobject_cast<QMessageBox*>(modal)) {
            for (QWidget* window : QApplication::topLevelWidgets()) {
                EXPECT_TRUE(window == box || !window->isVisible())
                    << window->windowTitle().toStdString() << " shown beside the usage box";
            }
            EXPECT_EQ(box->text().toStdString(), kUsageText);
            box->buttons().front()->click();
        } else {
            modal->close();
        }
    });
    watch.start(10);
    CWatchApp app(platform);
    app.Run(WindowBackend(), {"tarnweld"});
    EXPECT_EQ(modals, (std::vector<QString>{"Parameters error", "Tarnweld Refresh 2000 ms"}));
}

}  // namespace
}  // namespace tarnweld
