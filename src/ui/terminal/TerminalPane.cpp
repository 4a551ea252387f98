/*
 * Edits or scrolls the text of one pane and draws it in cells. HandleKey sends each key to Edit or
 * Scroll, depending on whether the pane is editable. The text model holds the text and its top
 * line; this class adds the cursor, the first shown column and the column stops. The cursor counts
 * bytes while firstColumn counts screen columns, so the two meet only by measuring the visible
 * text before the cursor.
 */
#include "ui/terminal/TerminalPane.h"

#include <algorithm>
#include <climits>

#include "ui/VisibleText.h"
#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

namespace {

// In UTF-8 every byte of a character after its first has the form 10xxxxxx.
bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

// The index must be above 0, as the first step down is taken unchecked and would wrap. In "aé",
// three bytes long, index 3 passes the continuation byte at 2 and ends at 1.
std::size_t PreviousCharacter(const std::string& text, std::size_t index) {
    do {
        --index;
    } while (index > 0 && IsContinuation(text[index]));
    return index;
}

// Callers check that the index is below the size; from the last character it returns the size,
// which is a valid cursor.
std::size_t NextCharacter(const std::string& text, std::size_t index) {
    do {
        ++index;
    } while (index < text.size() && IsContinuation(text[index]));
    return index;
}

// Each branch puts the length in the lead byte and six bits in each byte that follows: U+00E9
// becomes 0xC3 0xA9.
std::string Utf8(char32_t c) {
    std::string out;
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
    return out;
}

}  // namespace

TerminalPane::TerminalPane(const ControlTemplate& controlTemplate)
    : ModelPane(controlTemplate), cells(ControlCells(controlTemplate)) {}

void TerminalPane::SetText(std::string_view newText) {
    text.Set(newText);
    if (control.multiline) {
        columns.Fit(VisibleText(newText, true));
    }
    // A shorter text would leave the cursor past its end, where the next insert would throw.
    cursor = std::min(cursor, text.Length());
    if (Editable()) {
        KeepCursorInView();
    }
}

void TerminalPane::AppendText(std::string_view added) {
    text.Append(added);
    if (control.multiline) {
        // Only the addition is measured, since the columns keep the widest cell seen so far.
        columns.Fit(VisibleText(added, true));
    }
}

void TerminalPane::HandleKey(const Key& key) {
    if (Editable()) {
        Edit(key);
    } else {
        Scroll(key);
    }
}

void TerminalPane::Edit(const Key& key) {
    // A copy: the erasures below change it, and text.Set then stores the result.
    std::string current = text.Get();
    switch (key.name) {
        case KeyName::Character:
            // Insert brings the cursor into view itself, hence the return.
            Insert(key.character);
            return;
        case KeyName::Backspace:
            if (cursor > 0) {
                const std::size_t from = PreviousCharacter(current, cursor);
                text.Set(current.erase(from, cursor - from));
                cursor = from;
            }
            break;
        case KeyName::Delete:
            if (cursor < current.size()) {
                text.Set(current.erase(cursor, NextCharacter(current, cursor) - cursor));
            }
            break;
        case KeyName::Left:
            cursor = cursor > 0 ? PreviousCharacter(current, cursor) : 0;
            break;
        case KeyName::Right:
            cursor = cursor < current.size() ? NextCharacter(current, cursor) : cursor;
            break;
        case KeyName::Home:
            cursor = 0;
            break;
        case KeyName::End:
            cursor = current.size();
            break;
        default:
            return;
    }
    KeepCursorInView();
}

void TerminalPane::Insert(char32_t character) {
    const std::string added = Utf8(character);
    text.Set(text.Get().insert(cursor, added));
    cursor += added.size();
    KeepCursorInView();
}

void TerminalPane::Scroll(const Key& key) {
    // Sideways scrolling is limited by the lines now on screen, not by the whole text: with a
    // widest line of 100 columns in a pane of 80, Right stops at column 20.
    const int widest = WidestVisibleLine();
    switch (key.name) {
        case KeyName::Up:
            text.LineScroll(-1);
            break;
        case KeyName::Down:
            text.LineScroll(1);
            break;
        case KeyName::PageUp:
            text.LineScroll(-cells.rows);
            break;
        case KeyName::PageDown:
            text.LineScroll(cells.rows);
            break;
        case KeyName::Home:
            text.LineScroll(INT_MIN);
            // Home also goes back to the first column, whereas End keeps the sideways position.
            firstColumn = 0;
            break;
        case KeyName::End:
            text.LineScroll(INT_MAX);
            break;
        case KeyName::Left:
            firstColumn = std::max(0, firstColumn - 1);
            break;
        case KeyName::Right:
            firstColumn = std::min(firstColumn + 1, std::max(0, widest - cells.cols));
            break;
        default:
            break;
    }
}

void TerminalPane::KeepCursorInView() {
    // Measured on the visible text, because bytes and columns differ for characters of several
    // bytes.
    const int column = ColumnsOf(VisibleText(text.Get().substr(0, cursor), false));
    if (column < firstColumn) {
        firstColumn = column;
    } else if (column >= firstColumn + cells.cols) {
        // Scrolls just far enough to put the cursor in the last cell: in 10 columns, a cursor at
        // column 10 makes firstColumn 1.
        firstColumn = column - cells.cols + 1;
    }
}

// A single-line pane gives its whole text whatever line is asked for.
std::string TerminalPane::VisibleLine(int line) const {
    return VisibleText(control.multiline ? text.Line(line) : text.Get(), false);
}

int TerminalPane::WidestVisibleLine() const {
    int widest = 0;
    for (int row = 0; row < cells.rows; ++row) {
        // Uses the same stops as Draw, so that the limit for Right matches what is drawn.
        widest = std::max(widest, ColumnsOf(VisibleLine(text.TopLine() + row), columns.Stops()));
    }
    return widest;
}

void TerminalPane::Draw(Canvas& canvas) const {
    for (int row = 0; row < cells.rows; ++row) {
        const std::string line = VisibleLine(text.TopLine() + row);
        canvas.Put(cells.row + row, cells.col,
                   CellLine(line, firstColumn, cells.cols, columns.Stops()), CellStyle::Normal);
    }
    // This condition also keeps lastTop in DrawScrollBar at 1 or more, so the division there is
    // never by zero.
    if (text.LineCount() > cells.rows) {
        DrawScrollBar(canvas);
    }
}

void TerminalPane::DrawScrollBar(Canvas& canvas) const {
    const int column = cells.col + cells.cols;
    const int lastTop = text.LineCount() - cells.rows;
    const int thumb =
        static_cast<int>(static_cast<long long>(text.TopLine()) * (cells.rows - 1) / lastTop);
    for (int row = 0; row < cells.rows; ++row) {
        canvas.Put(cells.row + row, column, row == thumb ? CellMark::Thumb : CellMark::Track);
    }
}

// Measures as KeepCursorInView does, so the column falls inside the pane once that has run. The
// row is the pane's first, as editing is on one line.
CellPoint TerminalPane::Cursor() const {
    const int column = ColumnsOf(VisibleText(text.Get().substr(0, cursor), false));
    return {cells.row, cells.col + column - firstColumn};
}

}  // namespace tarnweld::ui
