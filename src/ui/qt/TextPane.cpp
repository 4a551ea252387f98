/*
 * Shows tab-aligned text in a QPlainTextEdit and keeps its length in UTF-8 bytes, so that
 * GetTextLength need not walk the document. SetText and AppendText follow the same order: change
 * the document, bring bytes up to date, widen the columns, then drop the oldest lines over the
 * limit. The byte count must be right before dropping, which subtracts from it. Each text block is
 * one line, and a line feed is counted between blocks but not after the last.
 */
#include "ui/qt/TextPane.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

#include "ui/qt/QtText.h"

namespace tarnweld::ui {

namespace {

// Qt stores UTF-16, while the lengths and indexes here count UTF-8 bytes: "é" is one QChar but
// counts 2.
std::size_t Utf8Size(const QString& text) {
    return static_cast<std::size_t>(text.toUtf8().size());
}

int ColumnGap(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("   "));
}

}  // namespace

TextPane::TextPane(QPlainTextEdit& widget, const ControlTemplate& control)
    : edit(widget), columns(ColumnGap(widget.font())) {
    edit.setReadOnly(control.readOnly);
    edit.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit.setVerticalScrollBarPolicy(control.verticalScroll ? Qt::ScrollBarAsNeeded
                                                           : Qt::ScrollBarAlwaysOff);
    // In a dialog, Tab moves to the next control.
    edit.setTabChangesFocus(true);
    // The log is written by the program, not undone by the user; an undo history would only grow.
    edit.document()->setUndoRedoEnabled(false);
}

std::string TextPane::GetText() const {
    QString text;
    for (QTextBlock block = edit.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block != edit.document()->firstBlock()) {
            text += u'\n';
        }
        text += block.text();
    }
    return ToStdString(text);
}

void TextPane::SetText(std::string_view text) {
    edit.setPlainText(ToQString(text));
    const QTextBlock first = edit.document()->firstBlock();
    bytes = BytesFrom(first);
    FitColumnsFrom(first);
    DropOldestLines();
}

void TextPane::AppendText(std::string_view text) {
    QTextDocument& document = *edit.document();
    const QTextBlock last = document.lastBlock();
    const int lastNumber = last.blockNumber();
    // Measured before the insertion, which may lengthen this line. With 10 bytes ending in the
    // line ab, appending c, a line feed and d leaves the lines abc and d: 10 - 2 + (3 + 1 + 1) =
    // 13.
    const std::size_t lastBytes = Utf8Size(last.text());

    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQString(text));

    // Only the last line and the ones added changed; measuring them keeps the append cheap.
    const QTextBlock changed = document.findBlockByNumber(lastNumber);
    bytes = bytes - lastBytes + BytesFrom(changed);
    FitColumnsFrom(changed);
    DropOldestLines();
}

void TextPane::LimitLines(std::size_t lines) {
    lineLimit = lines;
    DropOldestLines();
}

std::size_t TextPane::GetTextLength() const {
    return bytes;
}

int TextPane::LineFromChar(std::size_t index) const {
    const QTextDocument& document = *edit.document();
    if (index >= bytes) {
        return document.blockCount() - 1;
    }
    // Each line's line feed belongs to it. Walk from the nearer end: callers mostly ask about
    // the last character.
    if (index < bytes / 2) {
        std::size_t end = 0;
        QTextBlock block = document.firstBlock();
        for (;; block = block.next()) {
            // The loop needs no end test: index is below bytes, so some line's end passes it.
            end += Utf8Size(block.text()) + 1;
            if (index < end) {
                return block.blockNumber();
            }
        }
    }
    QTextBlock block = document.lastBlock();
    std::size_t start = bytes - Utf8Size(block.text());
    while (index < start) {
        block = block.previous();
        start -= Utf8Size(block.text()) + 1;
    }
    return block.blockNumber();
}

void TextPane::LineScroll(int lines) {
    QScrollBar& bar = *edit.verticalScrollBar();
    // The sum is taken in 64 bits, so that a huge step is clamped to the bar's range instead of
    // overflowing.
    const long long target = static_cast<long long>(bar.value()) + lines;
    bar.setValue(static_cast<int>(std::clamp<long long>(target, bar.minimum(), bar.maximum())));
}

void TextPane::SetToolTip(std::string_view text) {
    edit.setToolTip(PlainToolTip(text));
}

void TextPane::FitColumnsFrom(const QTextBlock& first) {
    const QFontMetrics metrics(edit.font());
    bool moved = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // Fit stands first so that it still widens the columns once moved is true.
        moved = columns.Fit(block.text(), metrics) || moved;
    }
    if (moved) {
        QTextOption option = edit.document()->defaultTextOption();
        option.setTabs(columns.Tabs());
        edit.document()->setDefaultTextOption(option);
    }
}

// The empty block after a final line feed is not a line of its own.
void TextPane::DropOldestLines() {
    // A limit of 0 keeps every line.
    if (lineLimit == 0) {
        return;
    }
    QTextDocument& document = *edit.document();
    const bool endsWithLineFeed = document.lastBlock().text().isEmpty();
    const auto lines = static_cast<std::size_t>(document.blockCount()) - (endsWithLineFeed ? 1 : 0);
    if (lines <= lineLimit) {
        return;
    }
    // Three lines that end in a line feed make 4 blocks but count as 3; with a limit of 2, block 1
    // is the first kept.
    const QTextBlock keep = document.findBlockByNumber(static_cast<int>(lines - lineLimit));
    std::size_t dropped = 0;
    for (QTextBlock block = document.firstBlock(); block != keep; block = block.next()) {
        // Another block follows each dropped line, so its line feed goes too.
        dropped += Utf8Size(block.text()) + 1;
    }
    QTextCursor cursor(&document);
    // A new cursor is anchored at the document's start, so this selects everything before the kept
    // line.
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    bytes -= dropped;
}

std::size_t TextPane::BytesFrom(const QTextBlock& first) const {
    std::size_t total = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        total += Utf8Size(block.text()) + (block.next().isValid() ? 1 : 0);
    }
    return total;
}

}  // namespace tarnweld::ui
