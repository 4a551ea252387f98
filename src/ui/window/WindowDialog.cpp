/*
 * Builds a Qt frame with one editor for each control of a template, and passes keys, closing and
 * timer ticks to DialogEvents. The controls exist from construction on, not only while the dialog
 * runs. RunModal gives the frame its events, lets OnInitDialog prepare the dialog and then runs
 * the frame's loop. EndDialog stores a result in the frame, and that stored result decides whether
 * the window may close and what RunModal returns.
 */
#include "ui/window/WindowDialog.h"

#include <QCloseEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTimer>
#include <algorithm>
#include <climits>

#include "ui/window/DialogUnits.h"
#include "ui/window/LinePane.h"
#include "ui/window/QtText.h"
#include "ui/window/TextPane.h"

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

// The Enter key of the number pad carries KeypadModifier and must still count as a plain Enter.
bool IsUnmodified(const QKeyEvent& event) {
    return (event.modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
}

}  // namespace

void DialogFrame::Begin(DialogEvents& events) {
    events_ = &events;
    // A result left from an earlier run would make RunModal skip the loop.
    result_.reset();
}

void DialogFrame::End(int result) {
    // Stored before done(), so that the end is on record even when it comes from OnInitDialog,
    // before the loop has started.
    result_ = result;
    done(result);
}

// Plain Enter and Escape go to the program, which decides whether the dialog ends; QDialog itself
// would close on Escape. Other keys, and these with a modifier such as Shift, keep Qt's handling.
// With no events set, the two keys do nothing.
void DialogFrame::keyPressEvent(QKeyEvent* event) {
    const int key = event->key();
    if (!IsUnmodified(*event) ||
        (key != Qt::Key_Return && key != Qt::Key_Enter && key != Qt::Key_Escape)) {
        QDialog::keyPressEvent(event);
        return;
    }
    if (events_ == nullptr) {
        return;
    }
    if (key == Qt::Key_Escape) {
        events_->OnCancel();
    } else {
        events_->OnOK();
    }
}

void DialogFrame::closeEvent(QCloseEvent* event) {
    if (events_ != nullptr) {
        events_->OnClose();
    }
    // The window closes only if the dialog ended in answer.
    event->setAccepted(result_.has_value());
}

WindowDialog::WindowDialog(const DialogTemplate& dialog) {
    frame_.setWindowFlags(kFrameFlags);
    frame_.setWindowTitle(ToQString(dialog.caption));
    // Template positions and sizes are in dialog units, which depend on the font, so they are
    // turned into pixels with the frame's own font.
    const DialogUnits units = DialogUnits::Of(frame_.font());
    frame_.setFixedSize(units.X(dialog.width), units.Y(dialog.height));
    frame_.move(units.X(dialog.x), units.Y(dialog.y));
    for (const ControlTemplate& control : dialog.controls) {
        AddControl(control, units);
    }
}

WindowDialog::~WindowDialog() = default;

PaneWindow* WindowDialog::Control(int id) {
    const auto child = std::find_if(children_.begin(), children_.end(),
                                    [id](const Child& c) { return c.id == id; });
    return child == children_.end() ? nullptr : child->pane.get();
}

std::string WindowDialog::GetCaption() const {
    return ToStdString(frame_.windowTitle());
}

void WindowDialog::SetCaption(std::string_view caption) {
    frame_.setWindowTitle(ToQString(caption));
}

void WindowDialog::SetIcon(IconSize size) {
    // Each call adds a file to the same icon, so setting the small size keeps the big one, and Qt
    // picks the one that fits.
    icon_.addFile(IconFile(size));
    frame_.setWindowIcon(icon_);
}

bool WindowDialog::SetTimer(unsigned id, unsigned milliseconds) {
    // A reference into the map: a new timer is stored through it, and a known id finds its old
    // timer. Setting a timer again thus restarts it with the new interval and makes no second
    // connection.
    QTimer*& timer = timers_[id];
    if (timer == nullptr) {
        timer = new QTimer(&frame_);
        timer->setObjectName(QStringLiteral("timer %1").arg(id));
        QObject::connect(timer, &QTimer::timeout, &frame_, [this, id] {
            // A tick that comes while no events are set is dropped.
            if (DialogEvents* events = frame_.Events()) {
                events->OnTimer(id);
            }
        });
    }
    // QTimer takes an int: 3000000000 would turn negative, so it is cut to 2147483647.
    timer->start(static_cast<int>(std::min<unsigned>(milliseconds, INT_MAX)));
    return true;
}

void WindowDialog::KillTimer(unsigned id) {
    // Stopped, not deleted: the timer may be the one whose tick is running now.
    if (const auto timer = timers_.find(id); timer != timers_.end()) {
        timer->second->stop();
    }
}

int WindowDialog::RunModal(DialogEvents& events) {
    frame_.Begin(events);
    // True asks for the default focus; false leaves the focus where OnInitDialog put it.
    if (events.OnInitDialog()) {
        FocusFirstControl();
    }
    // If OnInitDialog has already ended the dialog, exec() would show it and wait for an end that
    // has passed. The 0 is never returned then, as the stored result comes first.
    const int shown = frame_.Result().has_value() ? 0 : frame_.exec();
    StopTimers();
    frame_.Finish();
    // The result is read after Finish, so Finish must leave it in place. What exec() returned
    // counts only if no result was stored.
    return frame_.Result().value_or(shown);
}

void WindowDialog::EndDialog(int result) {
    frame_.End(result);
}

// The frame is the parent of each editor and deletes it; the pane only works on it by reference.
void WindowDialog::AddControl(const ControlTemplate& control, const DialogUnits& units) {
    Child child{control.id, nullptr, nullptr};
    if (control.multiline) {
        auto* edit = new QPlainTextEdit(&frame_);
        child.pane = std::make_unique<TextPane>(*edit, control);
        child.widget = edit;
    } else {
        auto* edit = new QLineEdit(&frame_);
        child.pane = std::make_unique<LinePane>(*edit, control);
        child.widget = edit;
    }
    child.widget->setObjectName(QString::number(control.id));
    child.widget->setGeometry(units.Rect(control.x, control.y, control.width, control.height));
    child.widget->setFocusPolicy(Qt::StrongFocus);
    // Links each control to the one before it, so Tab follows the template's order: a to b, then b
    // to c. This has to come before the move below, which empties child.
    if (!children_.empty()) {
        QWidget::setTabOrder(children_.back().widget, child.widget);
    }
    children_.push_back(std::move(child));
}

void WindowDialog::FocusFirstControl() {
    if (!children_.empty()) {
        children_.front().widget->setFocus(Qt::TabFocusReason);
    }
}

// The timers stay in the map, stopped, so a later SetTimer can start them again.
void WindowDialog::StopTimers() {
    for (auto& [id, timer] : timers_) {
        timer->stop();
    }
}

}  // namespace tarnweld::ui
