#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/qt/ColumnStops.h"

class QPlainTextEdit;
class QTextBlock;

namespace tarnweld::ui {

// A multi-line pane. Lines do not wrap (a line is a block of the document), tabs line up the
// columns, and the length in bytes is kept up to date so that appending to a long log costs only
// what is appended.
class TextPane final : public PaneWindow {
public:
    TextPane(QPlainTextEdit& edit, const ControlTemplate& control);

    std::string GetText() const override;
    void SetText(std::string_view text) override;
    void AppendText(std::string_view text) override;
    void LimitLines(std::size_t lines) override;
    std::size_t GetTextLength() const override;
    int LineFromChar(std::size_t index) const override;
    void LineScroll(int lines) override;
    void SetToolTip(std::string_view text) override;

private:
    void FitColumnsFrom(const QTextBlock& first);
    void DropOldestLines();
    std::size_t BytesFrom(const QTextBlock& first) const;

    QPlainTextEdit& edit;
    ColumnStops columns;
    std::size_t bytes = 0;
    std::size_t lineLimit = 0;
};

}  // namespace tarnweld::ui
