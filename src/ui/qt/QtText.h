#pragma once

#include <QString>
#include <QTextDocument>
#include <Qt>
#include <string>
#include <string_view>

namespace tarnweld::ui {

inline QString ToQString(std::string_view text) {
    return QString::fromUtf8(text.data(), static_cast<qsizetype>(text.size()));
}

inline std::string ToStdString(const QString& text) {
    const QByteArray bytes = text.toUtf8();
    return std::string(bytes.constData(), static_cast<std::size_t>(bytes.size()));
}

// Qt reads a tool tip as rich text when it looks like markup; names and mount points from the
// system must show as they are.
inline QString PlainToolTip(std::string_view text) {
    return text.empty() ? QString() : Qt::convertFromPlainText(ToQString(text));
}

}  // namespace tarnweld::ui
