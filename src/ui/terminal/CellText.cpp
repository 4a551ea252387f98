/*
 * Maps visible UTF-8 text to terminal columns. Walk decodes the text, expands tabs and reports
 * each glyph with its starting column; ColumnsOf keeps just the final column, while CellLine
 * collects the glyphs inside a window. Sharing Walk keeps measuring and drawing in agreement.
 */
#include "ui/terminal/CellText.h"

#include <algorithm>
#include <cwchar>

namespace tarnweld::ui {

namespace {

// Visible texts hold only valid UTF-8, so the lead byte tells the length.
char32_t NextCodePoint(std::string_view& text) {
    const auto lead = static_cast<unsigned char>(text[0]);
    const std::size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
    // The mask strips the length bits of the lead byte: for C3 A9 it leaves 3, and the loop makes
    // (3 << 6) | 0x29 = 0xE9.
    char32_t codePoint = length == 1 ? lead : lead & (0x7FU >> length);
    for (std::size_t i = 1; i < length && i < text.size(); ++i) {
        codePoint = (codePoint << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
    }
    text.remove_prefix(std::min(length, text.size()));
    return codePoint;
}

struct Glyph {
    wchar_t character;
    int width;
};

// The width comes from the current locale through wcwidth: 0 for a combining mark, 2 for a wide
// character, negative for one that cannot be shown.
Glyph Shown(char32_t codePoint) {
    const auto character = static_cast<wchar_t>(codePoint);
    const int width = wcwidth(character);
    return width < 0 ? Glyph{L'\uFFFD', 1} : Glyph{character, width};
}

// Calls emit(glyph, column) for each character of the line with the column it starts at.
template <typename Emit>
int Walk(std::string_view visible, const TabStops& stops, Emit emit) {
    int column = 0;
    std::size_t tabs = 0;
    while (!visible.empty()) {
        const char32_t codePoint = NextCodePoint(visible);
        if (codePoint == '\t') {
            const bool stopAhead = tabs < stops.size() && stops[tabs] > column;
            // Without a stop ahead, column 3 goes to 8 and column 8 to 16, so a tab takes at least
            // one column. A tab that is past its stop still uses that stop up.
            const int next = stopAhead ? stops[tabs] : (column / kTabStop + 1) * kTabStop;
            ++tabs;
            for (; column < next; ++column) {
                emit(Glyph{L' ', 1}, column);
            }
            continue;
        }
        const Glyph glyph = Shown(codePoint);
        emit(glyph, column);
        column += glyph.width;
    }
    return column;
}

}  // namespace

int ColumnsOf(std::string_view visible, const TabStops& stops) {
    return Walk(visible, stops, [](Glyph, int) {});
}

std::wstring CellLine(std::string_view visible, int firstColumn, int columns,
                      const TabStops& stops) {
    std::wstring out;
    const int end = firstColumn + columns;
    Walk(visible, stops, [&](Glyph glyph, int column) {
        if (column >= end || column + glyph.width <= firstColumn) {
            // Marks that combine with a shown character stay with it.
            if (glyph.width == 0 && column > firstColumn && column <= end && !out.empty()) {
                out += glyph.character;
            }
            return;
        }
        // A wide character at column 3 with firstColumn 4 leaves one blank for column 4, which
        // keeps the following text aligned.
        if (column < firstColumn || column + glyph.width > end) {
            const int from = std::max(column, firstColumn);
            const int to = std::min(column + glyph.width, end);
            out.append(static_cast<std::size_t>(to - from), L' ');
            return;
        }
        out += glyph.character;
    });
    return out;
}

}  // namespace tarnweld::ui
