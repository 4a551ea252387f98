#include "ui/qt/LinePane.h"

#include <QLineEdit>

#include "ui/qt/QtText.h"

namespace tarnweld::ui {

LinePane::LinePane(QLineEdit& widget, const ControlTemplate& control) : edit(widget) {
    edit.setReadOnly(control.readOnly);
}

std::string LinePane::GetText() const {
    return ToStdString(edit.text());
}

void LinePane::SetText(std::string_view text) {
    edit.setText(ToQString(text));
    // A status line is read from its start, as a fresh edit control shows it.
    edit.setCursorPosition(0);
}

void LinePane::AppendText(std::string_view text) {
    edit.setText(edit.text() + ToQString(text));
}

std::size_t LinePane::GetTextLength() const {
    return static_cast<std::size_t>(edit.text().toUtf8().size());
}

void LinePane::SetToolTip(std::string_view text) {
    edit.setToolTip(PlainToolTip(text));
}

}  // namespace tarnweld::ui
