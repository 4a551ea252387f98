#include "ui/qt/WindowDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <climits>
#include <iostream>

#include "ui/qt/DialogUnits.h"
#include "ui/qt/LinePane.h"
#include "ui/qt/QtText.h"
#include "ui/qt/TextPane.h"

namespace tarnweld::ui {

namespace {

// A plain top-level window rather than a Qt::Dialog: a dialog without a parent would be marked
// transient and left out of the taskbar.
constexpr Qt::WindowFlags kFrameFlags = Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                                        Qt::WindowSystemMenuHint | Qt::WindowCloseButtonHint;

QString IconFile(IconSize size) {
    return size == IconSize::Big ? QStringLiteral(":/tarnweld/tarnweld-32.png")
                                 : QStringLiteral(":/tarnweld/tarnweld-16.png");
}

bool IsUnmodified(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

void DialogFrame::Begin(DialogEvents& dialog) {
    events = &dialog;
    result.reset();
}

void DialogFrame::End(int answer) {
    result = answer;
    done(answer);
}

void DialogFrame::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!IsUnmodified(*event) ||
        (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (events == nullptr) {
        return;
    }
    if (key == Qt::Key_Escape) {
        events->OnCancel();
    } else {
        events->OnOK();
    }
}

void DialogFrame::closeEvent(QCloseEvent* event) {
    if (events != nullptr) {
        events->OnClose();
    }
    // The window closes only if the dialog ended in answer.
    event->setAccepted(result.has_value());
}

WindowDialog::WindowDialog(const DialogTemplate& dialog) {
    frame.setWindowFlags(kFrameFlags);
    frame.setWindowTitle(ToQString(dialog.caption));
    const DialogUnits units = DialogUnits::Of(frame.font());
    frame.setFixedSize(units.X(dialog.width), units.Y(dialog.height));
    frame.move(units.X(dialog.x), units.Y(dialog.y));
    for (const ControlTemplate& control : dialog.controls) {
        AddControl(control, units);
    }
}

WindowDialog::~WindowDialog() = default;

PaneWindow* WindowDialog::Control(int id) {
    const auto child =
        std::find_if(children.begin(), children.end(), [id](const Child& c) { return c.id == id; });
    return child == children.end() ? nullptr : child->pane.get();
}

std::string WindowDialog::GetCaption() const {
    return ToStdString(frame.windowTitle());
}

void WindowDialog::SetCaption(std::string_view caption) {
    frame.setWindowTitle(ToQString(caption));
}

void WindowDialog::SetIcon(IconSize size) {
    icon.addFile(IconFile(size));
    frame.setWindowIcon(icon);
}

// Each tick is a single shot, started again once the tick has been handled, so that two ticks
// are never less than an interval apart: Qt's periodic timers may come early or catch up.
// A desktop window has no place for it; whoever started the program from a terminal sees it.
void WindowDialog::ShowNotice(std::string_view notice) {
    if (!notice.empty()) {
        std::cerr << "tarnweld: " << notice << std::endl;
    }
}

bool WindowDialog::SetTimer(unsigned id, unsigned milliseconds) {
    Timer& timer = timers[id];
    if (timer.timer == nullptr) {
        timer.timer = new QTimer(&frame);
        timer.timer->setObjectName(QStringLiteral("timer %1").arg(id));
        timer.timer->setSingleShot(true);
        timer.timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer.timer, &QTimer::timeout, &frame, [this, id] { Tick(id); });
    }
    timer.alive = true;
    timer.timer->start(static_cast<int>(std::min<unsigned>(milliseconds, INT_MAX)));
    return true;
}

void WindowDialog::KillTimer(unsigned id) {
    // Stopped, not deleted: the timer may be the one whose tick is running now.
    if (const auto timer = timers.find(id); timer != timers.end()) {
        timer->second.alive = false;
        timer->second.timer->stop();
    }
}

void WindowDialog::Tick(unsigned id) {
    if (DialogEvents* events = frame.Events()) {
        events->OnTimer(id);
    }
    // Not where the tick killed the timer or set it anew.
    const Timer& timer = timers[id];
    if (timer.alive && !timer.timer->isActive() && frame.Events() != nullptr) {
        timer.timer->start();
    }
}

int WindowDialog::RunModal(DialogEvents& events) {
    frame.Begin(events);
    if (events.OnInitDialog()) {
        FocusFirstControl();
    }
    const int shown = frame.Result().has_value() ? 0 : frame.exec();
    StopTimers();
    frame.Finish();
    return frame.Result().value_or(shown);
}

void WindowDialog::EndDialog(int result) {
    frame.End(result);
}

void WindowDialog::AddControl(const ControlTemplate& control, const DialogUnits& units) {
    Child child{control.id, nullptr, nullptr};
    if (control.multiline) {
        auto* edit = new QPlainTextEdit(&frame);
        child.pane = std::make_unique<TextPane>(*edit, control);
        child.widget = edit;
    } else {
        auto* edit = new QLineEdit(&frame);
        child.pane = std::make_unique<LinePane>(*edit, control);
        child.widget = edit;
    }
    child.widget->setObjectName(QString::number(control.id));
    child.widget->setGeometry(units.Rect(control.x, control.y, control.width, control.height));
    child.widget->setFocusPolicy(Qt::StrongFocus);
    if (!children.empty()) {
        QWidget::setTabOrder(children.back().widget, child.widget);
    }
    children.push_back(std::move(child));
}

void WindowDialog::FocusFirstControl() {
    if (!children.empty()) {
        children.front().widget->setFocus(Qt::TabFocusReason);
    }
}

void WindowDialog::StopTimers() {
    for (auto& [id, timer] : timers) {
        timer.alive = false;
        timer.timer->stop();
    }
}

}  // namespace tarnweld::ui
