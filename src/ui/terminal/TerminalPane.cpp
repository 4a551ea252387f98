#include "ui/terminal/TerminalPane.h"

#include <algorithm>
#include <climits>

#include "ui/VisibleText.h"
#include "ui/terminal/CellText.h"

namespace tarnweld::ui {

namespace {

bool IsContinuation(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

std::size_t PreviousCharacter(const std::string& text, std::size_t index) {
    do {
        --index;
    } while (index > 0 && IsContinuation(text[index]));
    return index;
}

std::size_t NextCharacter(const std::string& text, std::size_t index) {
    do {
        ++index;
    } while (index < text.size() && IsContinuation(text[index]));
    return index;
}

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

TerminalPane::TerminalPane(const ControlTemplate& control)
    : ModelPane(control), cells_(ControlCells(control)) {}

void TerminalPane::SetText(std::string_view text) {
    text_.Set(text);
    cursor_ = std::min(cursor_, text_.Length());
    if (Editable()) {
        KeepCursorInView();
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
    std::string text = text_.Get();
    switch (key.name) {
        case KeyName::Character:
            Insert(key.character);
            return;
        case KeyName::Backspace:
            if (cursor_ > 0) {
                const std::size_t from = PreviousCharacter(text, cursor_);
                text_.Set(text.erase(from, cursor_ - from));
                cursor_ = from;
            }
            break;
        case KeyName::Delete:
            if (cursor_ < text.size()) {
                text_.Set(text.erase(cursor_, NextCharacter(text, cursor_) - cursor_));
            }
            break;
        case KeyName::Left:
            cursor_ = cursor_ > 0 ? PreviousCharacter(text, cursor_) : 0;
            break;
        case KeyName::Right:
            cursor_ = cursor_ < text.size() ? NextCharacter(text, cursor_) : cursor_;
            break;
        case KeyName::Home:
            cursor_ = 0;
            break;
        case KeyName::End:
            cursor_ = text.size();
            break;
        default:
            return;
    }
    KeepCursorInView();
}

void TerminalPane::Insert(char32_t character) {
    const std::string added = Utf8(character);
    text_.Set(text_.Get().insert(cursor_, added));
    cursor_ += added.size();
    KeepCursorInView();
}

void TerminalPane::Scroll(const Key& key) {
    const int widest = WidestVisibleLine();
    switch (key.name) {
        case KeyName::Up:
            text_.LineScroll(-1);
            break;
        case KeyName::Down:
            text_.LineScroll(1);
            break;
        case KeyName::PageUp:
            text_.LineScroll(-cells_.rows);
            break;
        case KeyName::PageDown:
            text_.LineScroll(cells_.rows);
            break;
        case KeyName::Home:
            text_.LineScroll(INT_MIN);
            firstColumn_ = 0;
            break;
        case KeyName::End:
            text_.LineScroll(INT_MAX);
            break;
        case KeyName::Left:
            firstColumn_ = std::max(0, firstColumn_ - 1);
            break;
        case KeyName::Right:
            firstColumn_ = std::min(firstColumn_ + 1, std::max(0, widest - cells_.cols));
            break;
        default:
            break;
    }
}

void TerminalPane::KeepCursorInView() {
    const int column = ColumnsOf(VisibleText(text_.Get().substr(0, cursor_), false));
    if (column < firstColumn_) {
        firstColumn_ = column;
    } else if (column >= firstColumn_ + cells_.cols) {
        firstColumn_ = column - cells_.cols + 1;
    }
}

std::string TerminalPane::VisibleLine(int line) const {
    return VisibleText(control_.multiline ? text_.Line(line) : text_.Get(), false);
}

int TerminalPane::WidestVisibleLine() const {
    int widest = 0;
    for (int row = 0; row < cells_.rows; ++row) {
        widest = std::max(widest, ColumnsOf(VisibleLine(text_.TopLine() + row)));
    }
    return widest;
}

void TerminalPane::Draw(Canvas& canvas) const {
    for (int row = 0; row < cells_.rows; ++row) {
        const std::string line = VisibleLine(text_.TopLine() + row);
        canvas.Put(cells_.row + row, cells_.col, CellLine(line, firstColumn_, cells_.cols),
                   CellStyle::Normal);
    }
    if (text_.LineCount() > cells_.rows) {
        DrawScrollBar(canvas);
    }
}

void TerminalPane::DrawScrollBar(Canvas& canvas) const {
    const int column = cells_.col + cells_.cols;
    const int lastTop = text_.LineCount() - cells_.rows;
    const int thumb =
        static_cast<int>(static_cast<long long>(text_.TopLine()) * (cells_.rows - 1) / lastTop);
    for (int row = 0; row < cells_.rows; ++row) {
        canvas.Put(cells_.row + row, column, row == thumb ? CellMark::Thumb : CellMark::Track);
    }
}

CellPoint TerminalPane::Cursor() const {
    const int column = ColumnsOf(VisibleText(text_.Get().substr(0, cursor_), false));
    return {cells_.row, cells_.col + column - firstColumn_};
}

}  // namespace tarnweld::ui
