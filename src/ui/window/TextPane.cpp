/*
 * Fills a plain-text editor in which each line is one text block, and keeps its size in UTF-8
 * bytes in bytes_. SetText and AppendText both change the document, bring bytes_ up to date, fit
 * the tab stops and then drop lines over the limit. LineFromChar and DropOldestLines rely on
 * bytes_ matching the document, so whatever changes the text here must also correct the count.
 */
#include "ui/window/TextPane.h"

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextOption>
#include <algorithm>

#include "ui/window/QtText.h"

namespace tarnweld::ui {

namespace {

// Qt holds UTF-16, while lengths and indexes here are UTF-8 bytes: an "é" is one QChar but counts
// as 2.
std::size_t Utf8Size(const QString& text) {
    return static_cast<std::size_t>(text.toUtf8().size());
}

int ColumnGap(const QFont& font) {
    return QFontMetrics(font).horizontalAdvance(QStringLiteral("   "));
}

}  // namespace

TextPane::TextPane(QPlainTextEdit& edit, const ControlTemplate& control)
    : edit_(edit), columns_(ColumnGap(edit.font())) {
    edit_.setReadOnly(control.readOnly);
    edit_.setLineWrapMode(QPlainTextEdit::NoWrap);
    edit_.setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    edit_.setVerticalScrollBarPolicy(control.verticalScroll ? Qt::ScrollBarAsNeeded
                                                            : Qt::ScrollBarAlwaysOff);
    // In a dialog, Tab moves to the next control.
    edit_.setTabChangesFocus(true);
    // The log is written by the program, not undone by the user; an undo history would only grow.
    edit_.document()->setUndoRedoEnabled(false);
}

// Puts a line feed between blocks and none after the last, the same rule by which BytesFrom
// counts. The blocks "a" and "" give "a\n".
std::string TextPane::GetText() const {
    QString text;
    for (QTextBlock block = edit_.document()->firstBlock(); block.isValid(); block = block.next()) {
        if (block != edit_.document()->firstBlock()) {
            text += u'\n';
        }
        text += block.text();
    }
    return ToStdString(text);
}

void TextPane::SetText(std::string_view text) {
    edit_.setPlainText(ToQString(text));
    const QTextBlock first = edit_.document()->firstBlock();
    bytes_ = BytesFrom(first);
    FitColumnsFrom(first);
    DropOldestLines();
}

void TextPane::AppendText(std::string_view text) {
    QTextDocument& document = *edit_.document();
    const QTextBlock last = document.lastBlock();
    // The number is kept because the block is looked up afresh after the insertion.
    const int lastNumber = last.blockNumber();
    const std::size_t lastBytes = Utf8Size(last.text());

    // The cursor edits the document directly, so this works on a read-only editor too.
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End);
    cursor.insertText(ToQString(text));

    // Only the last line and the ones added changed; measuring them keeps the append cheap.
    const QTextBlock changed = document.findBlockByNumber(lastNumber);
    // New text continues the old last line, so that line is taken out of the count and measured
    // again. With "ab\nc" (4 bytes), appending "d\ne" gives 4 - 1 + 4 = 7, the size of
    // "ab\ncd\ne".
    bytes_ = bytes_ - lastBytes + BytesFrom(changed);
    FitColumnsFrom(changed);
    DropOldestLines();
}

// Takes effect at once on the text already there. Zero means no limit, and raising the limit does
// not bring dropped lines back.
void TextPane::LimitLines(std::size_t lines) {
    lineLimit_ = lines;
    DropOldestLines();
}

std::size_t TextPane::GetTextLength() const {
    return bytes_;
}

int TextPane::LineFromChar(std::size_t index) const {
    const QTextDocument& document = *edit_.document();
    if (index >= bytes_) {
        return document.blockCount() - 1;
    }
    // Each line's line feed belongs to it. Walk from the nearer end: callers mostly ask about
    // the last character.
    if (index < bytes_ / 2) {
        std::size_t end = 0;
        QTextBlock block = document.firstBlock();
        for (;; block = block.next()) {
            end += Utf8Size(block.text()) + 1;
            if (index < end) {
                return block.blockNumber();
            }
        }
    }
    QTextBlock block = document.lastBlock();
    std::size_t start = bytes_ - Utf8Size(block.text());
    while (index < start) {
        block = block.previous();
        start -= Utf8Size(block.text()) + 1;
    }
    return block.blockNumber();
}

void TextPane::LineScroll(int lines) {
    QScrollBar& bar = *edit_.verticalScrollBar();
    // The sum is made in a wider type, so a huge line count is clamped to the bar's range rather
    // than overflowing. A negative count scrolls up.
    const long long target = static_cast<long long>(bar.value()) + lines;
    bar.setValue(static_cast<int>(std::clamp<long long>(target, bar.minimum(), bar.maximum())));
}

void TextPane::SetToolTip(std::string_view text) {
    edit_.setToolTip(PlainToolTip(text));
}

void TextPane::FitColumnsFrom(const QTextBlock& first) {
    const QFontMetrics metrics(edit_.font());
    bool moved = false;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        // Fit stands before the "or" so that it runs for every line, even once one has moved a
        // column.
        moved = columns_.Fit(block.text(), metrics) || moved;
    }
    if (moved) {
        // The tab stops belong to the whole document, so they are set once after the loop, and
        // only if a column moved.
        QTextOption option = edit_.document()->defaultTextOption();
        option.setTabs(columns_.Tabs());
        edit_.document()->setDefaultTextOption(option);
    }
}

// The empty block after a final line feed is not a line of its own.
void TextPane::DropOldestLines() {
    if (lineLimit_ == 0) {
        return;
    }
    QTextDocument& document = *edit_.document();
    const bool endsWithLineFeed = document.lastBlock().text().isEmpty();
    const auto lines = static_cast<std::size_t>(document.blockCount()) - (endsWithLineFeed ? 1 : 0);
    if (lines <= lineLimit_) {
        return;
    }
    // The number of lines to drop is also the number of the first block to keep: with 5 lines and
    // a limit of 3, blocks 0 and 1 go and block 2 stays.
    const QTextBlock keep = document.findBlockByNumber(static_cast<int>(lines - lineLimit_));
    std::size_t dropped = 0;
    for (QTextBlock block = document.firstBlock(); block != keep; block = block.next()) {
        // Counted before the removal, while the blocks still exist; the 1 is the line feed that
        // goes with each.
        dropped += Utf8Size(block.text()) + 1;
    }
    QTextCursor cursor(&document);
    // The cursor starts at the document's beginning, so this selects everything before the first
    // line kept, including the line feed ahead of it.
    cursor.setPosition(keep.position(), QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    bytes_ -= dropped;
}

// The last block has no line feed after it, so a count from the first block equals the size of
// what GetText returns.
std::size_t TextPane::BytesFrom(const QTextBlock& first) const {
    std::size_t bytes = 0;
    for (QTextBlock block = first; block.isValid(); block = block.next()) {
        bytes += Utf8Size(block.text()) + (block.next().isValid() ? 1 : 0);
    }
    return bytes;
}

}  // namespace tarnweld::ui
