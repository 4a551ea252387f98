#include "ui/qt/WindowTesting.h"

#include <gtest/gtest.h>
#include <QApplication>
#include <QTimer>
#include <QtTest/QTest>
#include <memory>

#include "ui/qt/WindowBackend.h"

namespace tarnweld::fakes {

namespace {

// Owns the backend, so that the Qt application goes before the test program's statics do.
class WindowEnvironment final : public ::testing::Environment {
public:
    // The backend makes the Qt application, which the tests' own timers need, once main runs.
    void SetUp() override { backend = ui::WindowFrontEnd().start(); }
    void TearDown() override { backend.reset(); }

    std::unique_ptr<ui::Backend> backend;
};

// gtest owns registered environments.
WindowEnvironment* const environment =
    static_cast<WindowEnvironment*>(::testing::AddGlobalTestEnvironment(new WindowEnvironment));

}  // namespace

ui::Backend& WindowBackend() {
    return *environment->backend;
}

bool ScriptedEvents::OnInitDialog() {
    calls.push_back("init");
    return init();
}

void ScriptedEvents::OnTimer(unsigned id) {
    calls.push_back("timer " + std::to_string(id));
    timer(id);
}

void ScriptedEvents::OnClose() {
    calls.push_back("close");
    close();
}

void ScriptedEvents::OnOK() {
    calls.push_back("ok");
}

void ScriptedEvents::OnCancel() {
    calls.push_back("cancel");
}

int RunShown(ui::DialogWindow& dialog, ScriptedEvents& events,
             const std::function<void(QDialog& frame)>& whileShown) {
    // A timer of this call, not a single shot, so that nothing fires after it returns.
    QTimer shown;
    shown.setSingleShot(true);
    QObject::connect(&shown, &QTimer::timeout, [&] {
        auto* frame = qobject_cast<QDialog*>(QApplication::activeModalWidget());
        if (frame == nullptr) {
            ADD_FAILURE() << "no modal window while the dialog runs";
            dialog.EndDialog(kStillOpen);
            return;
        }
        EXPECT_TRUE(QTest::qWaitForWindowActive(frame));
        whileShown(*frame);
        if (frame->isVisible()) {
            dialog.EndDialog(kStillOpen);
        }
    });
    const std::function<bool()> init = events.init;
    events.init = [&] {
        shown.start(0);
        return init();
    };
    const int result = dialog.RunModal(events);
    events.init = init;
    return result;
}

QWidget* ControlWidget(const QWidget& frame, int id) {
    return frame.findChild<QWidget*>(QString::number(id), Qt::FindDirectChildrenOnly);
}

}  // namespace tarnweld::fakes
