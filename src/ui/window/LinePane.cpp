#include "ui/window/LinePane.h"

#include <QLineEdit>

#include "ui/window/QtText.h"

namespace tarnweld::ui {

LinePane::LinePane(QLineEdit& edit, const ControlTemplate& control) : edit_(edit) {
    edit_.setReadOnly(control.readOnly);
}

std::string LinePane::GetText() const {
    return ToStdString(edit_.text());
}

void LinePane::SetText(std::string_view text) {
    edit_.setText(ToQString(text));
    // A status line is read from its start, as a fresh edit control shows it.
    edit_.setCursorPosition(0);
}

void LinePane::AppendText(std::string_view text) {
    edit_.setText(edit_.text() + ToQString(text));
}

std::size_t LinePane::GetTextLength() const {
    return static_cast<std::size_t>(edit_.text().toUtf8().size());
}

void LinePane::SetToolTip(std::string_view text) {
    edit_.setToolTip(PlainToolTip(text));
}

}  // namespace tarnweld::ui
