/*
 * Opens a message box through the window backend and inspects the Qt widget behind it. The
 * MessageBox call returns only once the box is closed, so a timer started beforehand looks at the
 * box from inside that call and then clicks its button.
 */
#include <gtest/gtest.h>
#include <QAbstractButton>
#include <QApplication>
#include <QMessageBox>
#include <QTimer>

#include "ui/qt/WindowTesting.h"

namespace tarnweld::ui {
namespace {

TEST(MessageBoxTest, PlainModalBoxWithOnlyAnOkButtonAndNoOwner) {
    const char* text = "first <b>line</b>\nsecond line\n  third";
    bool seen = false;
    QTimer accept;
    QObject::connect(&accept, &QTimer::timeout, [&] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (box == nullptr) {
            return;  // not shown yet; the timer comes back
        }
        seen = true;
        EXPECT_EQ(box->windowTitle(), "Parameters error");
        EXPECT_EQ(box->text(), QString(text));
        EXPECT_EQ(box->textFormat(), Qt::PlainText);
        EXPECT_EQ(box->icon(), QMessageBox::NoIcon);
        EXPECT_EQ(box->parentWidget(), nullptr);
        EXPECT_TRUE(box->isModal());
        ASSERT_EQ(box->buttons().size(), 1);
        EXPECT_EQ(box->standardButton(box->buttons().front()), QMessageBox::Ok);
        box->buttons().front()->click();
    });
    accept.start(10);
    fakes::WindowBackend().MessageBox(text, "Parameters error");
    // The checks run only if the timer found a box; without this line the test would pass with
    // none of them made.
    EXPECT_TRUE(seen);
}

}  // namespace
}  // namespace tarnweld::ui
