#pragma once

#include <cstddef>
#include <deque>
#include <string>
#include <string_view>

namespace tarnweld::ui {

// The text of one pane with its line index and scroll position. Lines end at line feeds.
// Appending costs time in proportion to the text added; dropping old lines is amortised
// constant time per byte, so a log with a line limit runs for ever in bounded memory.
class PaneText {
public:
    explicit PaneText(int linesInView = 1);

    std::string Get() const;
    // Like a text control, a new text scrolls back to the first line.
    void Set(std::string_view text);
    void Append(std::string_view text);
    // Keeps at most this many of the newest lines; 0 keeps every line.
    void LimitLines(std::size_t lines);
    std::size_t Length() const { return buffer.size() - start; }

    // Zero-based line of the character at this index; an index at or past the end gives the
    // last line, which is the empty one after a final line feed.
    int LineFromChar(std::size_t index) const;
    // Lines that hold text: an empty line after a final line feed does not count.
    int LineCount() const;
    // One line without its line feed.
    std::string_view Line(int index) const;
    // Index in the text of the first character of a line.
    std::size_t LineIndex(int index) const { return LineStart(index) - start; }

    // Scrolls by this many lines, never so far that the view shows less than it could.
    void LineScroll(int lines);
    int TopLine() const { return topLine; }
    int VisibleLines() const { return visibleLines; }

private:
    void DropOldestLines();
    void Compact();
    std::size_t LineStart(int index) const;
    int MaxTopLine() const;

    std::string buffer;      // live text starts at start; bytes before it are dropped lines
    std::size_t start = 0;   // index in buffer of the first live byte
    std::size_t erased = 0;  // bytes cut from the front of buffer so far
    // Positions of the live line feeds, counted from the first byte ever held, so that
    // cutting the front of buffer leaves them valid.
    std::deque<std::size_t> lineFeeds;
    std::size_t lineLimit = 0;
    int visibleLines;
    int topLine = 0;
};

}  // namespace tarnweld::ui
