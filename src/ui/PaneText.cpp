/*
 * Keeps the text in one buffer beside an index of its line feeds, so that lines are found without
 * scanning. Append adds to both, then DropOldestLines moves start past surplus lines and Compact
 * cuts those bytes later. Line feed positions count from the last Set, and subtracting erased
 * turns one into a buffer index.
 */
#include "ui/PaneText.h"

#include <algorithm>

namespace tarnweld::ui {

PaneText::PaneText(int linesInView) : visibleLines(std::max(1, linesInView)) {}

std::string PaneText::Get() const {
    return buffer.substr(start);
}

void PaneText::Set(std::string_view text) {
    buffer.clear();
    start = 0;
    erased = 0;
    lineFeeds.clear();
    topLine = 0;
    Append(text);
}

void PaneText::Append(std::string_view text) {
    const std::size_t end = erased + buffer.size();
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        lineFeeds.push_back(end + i);
    }
    buffer.append(text);
    DropOldestLines();
}

void PaneText::LimitLines(std::size_t lines) {
    lineLimit = lines;
    DropOldestLines();
}

int PaneText::LineFromChar(std::size_t index) const {
    const std::size_t position = erased + start + std::min(index, Length());
    return static_cast<int>(std::lower_bound(lineFeeds.begin(), lineFeeds.end(), position) -
                            lineFeeds.begin());
}

int PaneText::LineCount() const {
    const bool openLastLine = Length() > 0 && buffer.back() != '\n';
    return static_cast<int>(lineFeeds.size()) + (openLastLine ? 1 : 0);
}

std::string_view PaneText::Line(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) > lineFeeds.size()) {
        return {};
    }
    const std::size_t begin = LineStart(index);
    const std::size_t end = static_cast<std::size_t>(index) < lineFeeds.size()
                                ? lineFeeds[static_cast<std::size_t>(index)] - erased
                                : buffer.size();
    return std::string_view(buffer).substr(begin, end - begin);
}

void PaneText::LineScroll(int lines) {
    // The sum is widened because topLine plus a large scroll could overflow an int.
    const long long wanted = static_cast<long long>(topLine) + lines;
    topLine = static_cast<int>(std::clamp<long long>(wanted, 0, MaxTopLine()));
}

void PaneText::DropOldestLines() {
    if (lineLimit == 0) {
        return;
    }
    int dropped = 0;
    // With a limit of 2, "a\nb\nc" counts 3 lines; start moves to 2 and "b\nc" stays. More than
    // one line implies a line feed, so front() is valid.
    while (static_cast<std::size_t>(LineCount()) > lineLimit) {
        start = lineFeeds.front() + 1 - erased;
        lineFeeds.pop_front();
        ++dropped;
    }
    // Moving up by the dropped count keeps the same text in view until that text itself is
    // dropped.
    topLine = std::clamp(topLine - dropped, 0, MaxTopLine());
    Compact();
}

// Cuts the dropped bytes once they outweigh the live text, so each byte is moved a bounded
// number of times on average.
void PaneText::Compact() {
    if (start == 0 || start < buffer.size() / 2) {
        return;
    }
    buffer.erase(0, start);
    erased += start;
    start = 0;
}

std::size_t PaneText::LineStart(int index) const {
    return index == 0 ? start : lineFeeds[static_cast<std::size_t>(index) - 1] + 1 - erased;
}

int PaneText::MaxTopLine() const {
    return std::max(0, LineCount() - visibleLines);
}

}  // namespace tarnweld::ui
