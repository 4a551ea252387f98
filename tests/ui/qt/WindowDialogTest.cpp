/*
 * Tests the window backend without the watching logic: it builds the dialog template's window,
 * then compares the Qt widgets and the events they raise with what the template asks for. Tests of
 * static properties leave the dialog unrun and reach its frame through HiddenFrame. Those that
 * need focus, keys or closing go through RunShown, and those where the dialog ends itself call
 * RunModal directly. ScriptedEvents stands in for the dialog's logic, recording calls and running
 * scripted reactions.
 */
#include <gtest/gtest.h>
#include <QApplication>
#include <QDialog>
#include <QFont>
#include <QFontMetrics>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <QtTest/QTest>
#include <map>
#include <memory>

#include "shell/WatchDlgTemplate.h"
#include "ui/qt/WindowTesting.h"

namespace tarnweld::ui {
namespace {

using fakes::ControlWidget;
using fakes::RunShown;
using fakes::ScriptedEvents;
using fakes::WindowBackend;

// Position and size are in dialog units and must pass through Bases before they are compared with
// pixels. `multiline` tells a QPlainTextEdit from a QLineEdit.
struct Placement {
    int id;
    int x, y, width, height;
    bool multiline;
    bool readOnly;
};

// Dialog 102 as the window must show it, in dialog units.
constexpr Placement kPanes[] = {
    {1000, 7, 7, 306, 154, true, true},
    {1001, 7, 161, 306, 14, false, true},
    {1002, 7, 176, 306, 14, false, true},
    {1003, 7, 191, 306, 14, false, false},
};

// Dialog units of a font: a quarter of the letters' average width, an eighth of the height.
struct Bases {
    explicit Bases(const QFont& font) {
        const QFontMetrics metrics(font);
        const QString letters = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
        // Adding half of 52 rounds the average to the nearest pixel: letters 390 pixels wide give
        // 416 / 52 = 8, not 7.
        horizontal = (metrics.horizontalAdvance(letters) + 26) / 52;
        vertical = metrics.height();
    }
    // Both conversions round to nearest by adding half the divisor. With `horizontal` 7, 306 units
    // give (2142 + 2) / 4 = 536; with `vertical` 13, 14 units give (182 + 4) / 8 = 23.
    int X(int units) const { return (units * horizontal + 2) / 4; }
    int Y(int units) const { return (units * vertical + 4) / 8; }

    int horizontal;
    int vertical;
};

// Accepts only the two edit widgets that panes are made of; another kind would end in a null
// dereference below.
bool IsReadOnly(const QWidget& widget) {
    if (const auto* line = qobject_cast<const QLineEdit*>(&widget)) {
        return line->isReadOnly();
    }
    return qobject_cast<const QPlainTextEdit*>(&widget)->isReadOnly();
}

// The caller owns the dialog and must keep it alive while using the frame or its widgets.
std::unique_ptr<DialogWindow> MakeDialog() {
    return WindowBackend().CreateDialogWindow(WatchDlgTemplate());
}

// The frame of a dialog that is not running: the only hidden top-level QDialog.
QDialog* HiddenFrame() {
    // Returns the first match, so a test should hold just one dialog that is not running.
    for (QWidget* widget : QApplication::topLevelWidgets()) {
        if (auto* dialog = qobject_cast<QDialog*>(widget); dialog && !dialog->isVisible()) {
            return dialog;
        }
    }
    return nullptr;
}

TEST(WindowDialogTest, LaysOutTheTemplateInDialogUnitsOfTheFont) {
    const QFont original = QApplication::font();
    // Two font sizes show that the layout is computed from the font and not fixed in pixels.
    for (const int pixels : {11, 19}) {
        SCOPED_TRACE(pixels);
        QFont font("DejaVu Sans");
        font.setPixelSize(pixels);
        // The application font has to be set before the dialog is made, since the expected sizes
        // are worked out from this same font.
        QApplication::setFont(font);
        const Bases units(font);

        // Scoped to the loop body, so the frame of the first font is gone before HiddenFrame
        // searches for the second.
        const auto dialog = MakeDialog();
        const QDialog& frame = *HiddenFrame();
        EXPECT_EQ(frame.pos(), QPoint(0, 0));
        EXPECT_EQ(frame.minimumSize(), QSize(units.X(320), units.Y(211)));
        EXPECT_EQ(frame.maximumSize(), frame.minimumSize()) << "not resizable";
        for (const Placement& pane : kPanes) {
            SCOPED_TRACE(pane.id);
            const QWidget* widget = ControlWidget(frame, pane.id);
            ASSERT_NE(widget, nullptr);
            // Each coordinate and each extent is rounded on its own. Rounding the right and bottom
            // edges instead could differ by a pixel.
            EXPECT_EQ(widget->geometry(), QRect(units.X(pane.x), units.Y(pane.y),
                                                units.X(pane.width), units.Y(pane.height)));
            EXPECT_EQ(qobject_cast<const QPlainTextEdit*>(widget) != nullptr, pane.multiline);
            EXPECT_EQ(IsReadOnly(*widget), pane.readOnly);
            EXPECT_NE(dialog->Control(pane.id), nullptr);
        }
        // One past the last pane id: an unknown control yields null.
        EXPECT_EQ(dialog->Control(1004), nullptr);
    }
    // The font belongs to the whole application, which later tests share.
    QApplication::setFont(original);
}

TEST(WindowDialogTest, IsATopLevelWindowWithOnlyACloseBox) {
    const auto dialog = MakeDialog();
    const Qt::WindowFlags flags = HiddenFrame()->windowFlags();
    // A parentless Qt::Dialog would be transient and get no taskbar entry.
    EXPECT_EQ(flags & Qt::WindowType_Mask, Qt::Window);
    EXPECT_TRUE(flags & Qt::WindowCloseButtonHint);
    // The AND is non-zero if either hint is set, so this requires both to be absent.
    EXPECT_FALSE(flags & (Qt::WindowMinimizeButtonHint | Qt::WindowMaximizeButtonHint));
    const auto* log = qobject_cast<QPlainTextEdit*>(ControlWidget(*HiddenFrame(), 1000));
    EXPECT_EQ(log->verticalScrollBarPolicy(), Qt::ScrollBarAsNeeded);
}

TEST(WindowDialogTest, CaptionAndBothIconSizes) {
    const auto dialog = MakeDialog();
    EXPECT_EQ(dialog->GetCaption(), "Tarnweld");
    // The last two bytes are one UTF-8 character, which must survive the way into the window title
    // and back.
    dialog->SetCaption("Tarnweld Refresh 2000 ms \xc3\xa9");
    EXPECT_EQ(dialog->GetCaption(), "Tarnweld Refresh 2000 ms \xc3\xa9");

    dialog->SetIcon(IconSize::Big);
    dialog->SetIcon(IconSize::Small);
    // Both sizes must be in the one window icon, so setting the small one may not replace the big
    // one.
    const QList<QSize> sizes = HiddenFrame()->windowIcon().availableSizes();
    EXPECT_TRUE(sizes.contains(QSize(16, 16)));
    EXPECT_TRUE(sizes.contains(QSize(32, 32)));
}

TEST(WindowDialogTest, FirstFocusOnTheLogThenTabInTemplateOrder) {
    const auto dialog = MakeDialog();
    ScriptedEvents events;
    std::vector<QString> visited;
    RunShown(*dialog, events, [&](QDialog&) {
        // Four panes but five steps: the fifth shows that Tab wraps from 1003 back to 1000. It
        // also shows that the log passes Tab on instead of keeping it as text.
        for (int step = 0; step < 5; ++step) {
            visited.push_back(QApplication::focusWidget()->objectName());
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        }
    });
    EXPECT_EQ(visited, (std::vector<QString>{"1000", "1001", "1002", "1003", "1000"}));
}

TEST(WindowDialogTest, EnterAndEscapeGoToTheDialogFromEveryPane) {
    const auto dialog = MakeDialog();
    ScriptedEvents events;
    const std::map<Qt::Key, std::string> keys = {
        {Qt::Key_Return, "ok"}, {Qt::Key_Enter, "ok"}, {Qt::Key_Escape, "cancel"}};
    RunShown(*dialog, events, [&](QDialog& frame) {
        for (const Placement& pane : kPanes) {
            for (const auto& [key, call] : keys) {
                SCOPED_TRACE(::testing::Message() << pane.id << " key " << key);
                QWidget* widget = ControlWidget(frame, pane.id);
                widget->setFocus();
                // Drops the "init" call and those of earlier keys, so the comparison proves that
                // this key raised exactly one event.
                events.calls.clear();
                QTest::keyClick(widget, key);
                EXPECT_EQ(events.calls, std::vector<std::string>{call});
                EXPECT_TRUE(frame.isVisible()) << "the dialog decides, not the window";
            }
        }
    });
}

TEST(WindowDialogTest, CloseBoxEndsOnlyWhenTheDialogEndsInAnswer) {
    const auto dialog = MakeDialog();
    ScriptedEvents events;
    bool stayedOpen = false;
    const int result = RunShown(*dialog, events, [&](QDialog& frame) {
        frame.close();
        stayedOpen = frame.isVisible();
        // The first close met the default script, which does nothing, so the window stayed. From
        // here on the answer ends the dialog, and RunShown finds it hidden and leaves the result
        // alone.
        events.close = [&] { dialog->EndDialog(kIdCancel); };
        frame.close();
    });
    EXPECT_TRUE(stayedOpen);
    EXPECT_EQ(result, kIdCancel);
    EXPECT_EQ(events.calls, (std::vector<std::string>{"init", "close", "close"}));
}

TEST(WindowDialogTest, EndingDuringInitialisationNeverShowsTheWindow) {
    const auto dialog = MakeDialog();
    ScriptedEvents events;
    events.init = [&] {
        dialog->EndDialog(kIdOk);
        return true;
    };
    // RunShown would not do here: its timer expects an active modal window.
    EXPECT_EQ(dialog->RunModal(events), kIdOk);
    EXPECT_EQ(events.calls, std::vector<std::string>{"init"});
}

TEST(WindowDialogTest, TimersTickByIdUntilKilledAndStopWithTheDialog) {
    const auto dialog = MakeDialog();
    ScriptedEvents events;
    std::map<unsigned, int> ticks;
    events.init = [&] {
        dialog->SetTimer(1, 5);
        dialog->SetTimer(2, 5);
        return true;
    };
    events.timer = [&](unsigned id) {
        ++ticks[id];
        // Killed from inside its own tick. Timer 2 keeps the loop going to its eighth tick, which
        // gives a timer 1 that was still alive time to count past 3.
        if (id == 1 && ticks[1] == 3) {
            dialog->KillTimer(1);
        }
        if (id == 2 && ticks[2] == 8) {
            dialog->EndDialog(kIdOk);
        }
    };
    EXPECT_EQ(dialog->RunModal(events), kIdOk);
    EXPECT_EQ(ticks[1], 3);
    EXPECT_EQ(ticks[2], 8);

    // The dialog object still exists during this wait of six timer periods, so a timer left
    // running would record a call.
    events.calls.clear();
    QTest::qWait(30);
    EXPECT_TRUE(events.calls.empty()) << "a timer outlived its dialog's run";
}

}  // namespace
}  // namespace tarnweld::ui
