/*
 * Draws into a curses pad and copies the visible part of it to the terminal. Put, Frame and Clear
 * change the pad alone; nothing reaches the terminal until Show, which composes the blank screen
 * and the pad and sends them in one update. Curses must already be started when a canvas is built.
 */
#include "ui/terminal/CursesCanvas.h"

#include <curses.h>

#include <algorithm>
#include <cwchar>
#include <stdexcept>

namespace tarnweld::ui {

// Owns the curses window; copying is deleted so that delwin runs once for it.
struct CursesCanvas::Pad {
    explicit Pad(WINDOW* pad) : window(pad) {}
    ~Pad() { delwin(window); }
    Pad(const Pad&) = delete;
    Pad& operator=(const Pad&) = delete;

    WINDOW* window;
};

namespace {

attr_t Attributes(CellStyle style) {
    switch (style) {
        case CellStyle::Bold:
            return A_BOLD;
        case CellStyle::Reverse:
            return A_REVERSE;
        case CellStyle::Normal:
            break;
    }
    return A_NORMAL;
}

}  // namespace

CursesCanvas::CursesCanvas(int rowCount, int colCount)
    : rows(std::max(1, rowCount)), cols(std::max(1, colCount)) {
    // The sizes were raised to at least 1 above, so the pad has a cell even for an empty request.
    WINDOW* window = newpad(rows, cols);
    if (window == nullptr) {
        throw std::runtime_error("newpad failed");
    }
    pad = std::make_unique<Pad>(window);
}

CursesCanvas::~CursesCanvas() = default;

// Each character takes its cells with the marks that combine with it; a character the
// terminal cannot show becomes a question mark.
void CursesCanvas::Put(int row, int col, std::wstring_view text, CellStyle style) {
    const attr_t attributes = Attributes(style);
    while (!text.empty()) {
        // setcchar needs a string that ends in a null, hence the extra element; the loop below
        // stops at CCHARW_MAX characters to leave it zero.
        wchar_t cell[CCHARW_MAX + 1] = {};
        std::size_t length = 1;
        cell[0] = text[0];
        int width = wcwidth(text[0]);
        if (width < 0) {
            cell[0] = L'?';
            width = 1;
        }
        while (length < text.size() && length < CCHARW_MAX && wcwidth(text[length]) == 0) {
            cell[length] = text[length];
            ++length;
        }
        text.remove_prefix(length);
        // A mark without a base character, or one beyond CCHARW_MAX, is dropped here. Clipped
        // characters still advance col, so text starting left of the canvas lines up once inside.
        // With 80 columns, a wide character at column 79 is left out whole.
        if (width == 0 || !Inside(row, col) || col + width > cols) {
            col += width;
            continue;
        }
        cchar_t character;
        setcchar(&character, cell, attributes, 0, nullptr);
        mvwadd_wch(pad->window, row, col, &character);
        col += width;
    }
}

void CursesCanvas::Put(int row, int col, CellMark mark) {
    if (Inside(row, col)) {
        mvwadd_wch(pad->window, row, col, mark == CellMark::Thumb ? WACS_BLOCK : WACS_VLINE);
    }
}

void CursesCanvas::Frame(const CellRect& rect) {
    const int bottom = rect.row + rect.rows - 1;
    const int right = rect.col + rect.cols - 1;
    const auto put = [this](int row, int col, const cchar_t* glyph) {
        // Each cell is checked by itself, so a frame partly off the canvas still shows its
        // remaining sides.
        if (Inside(row, col)) {
            mvwadd_wch(pad->window, row, col, glyph);
        }
    };
    for (int col = rect.col + 1; col < right; ++col) {
        put(rect.row, col, WACS_HLINE);
        put(bottom, col, WACS_HLINE);
    }
    for (int row = rect.row + 1; row < bottom; ++row) {
        put(row, rect.col, WACS_VLINE);
        put(row, right, WACS_VLINE);
    }
    put(rect.row, rect.col, WACS_ULCORNER);
    put(rect.row, right, WACS_URCORNER);
    put(bottom, rect.col, WACS_LLCORNER);
    put(bottom, right, WACS_LRCORNER);
}

void CursesCanvas::Clear() {
    // Unlike wclear, werase does not force a full repaint of the terminal at the next refresh.
    werase(pad->window);
}

void CursesCanvas::Show(int screenRow, int screenCol, std::optional<CellPoint> cursor) {
    // The screen behind the canvas stays blank, also where a larger screen now shows more.
    touchwin(stdscr);
    // The blank screen has to be queued before the pad, or it would cover the pad.
    wnoutrefresh(stdscr);
    // Clips the canvas to the screen. With screenRow -3, 40 rows and 24 LINES, top is 0 and bottom
    // 23, and the copy starts at pad row 3.
    const int top = std::max(0, screenRow);
    const int left = std::max(0, screenCol);
    const int bottom = std::min(LINES, screenRow + rows) - 1;
    const int right = std::min(COLS, screenCol + cols) - 1;
    bool cursorShown = false;
    if (bottom >= top && right >= left) {
        if (cursor && Inside(cursor->row, cursor->col)) {
            const int row = screenRow + cursor->row;
            const int col = screenCol + cursor->col;
            cursorShown = row >= top && row <= bottom && col >= left && col <= right;
            // pnoutrefresh takes the cursor position from the pad, so the move must come first.
            wmove(pad->window, cursor->row, cursor->col);
        }
        pnoutrefresh(pad->window, top - screenRow, left - screenCol, top, left, bottom, right);
    }
    // A cursor scrolled out of the visible part is hidden rather than left at an unrelated cell.
    curs_set(cursorShown ? 1 : 0);
    doupdate();
}

}  // namespace tarnweld::ui
