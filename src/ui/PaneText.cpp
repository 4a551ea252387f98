#include "ui/PaneText.h"

#include <algorithm>

namespace tarnweld::ui {

PaneText::PaneText(int visibleLines) : visibleLines_(std::max(1, visibleLines)) {}

std::string PaneText::Get() const {
    return buffer_.substr(start_);
}

void PaneText::Set(std::string_view text) {
    buffer_.clear();
    start_ = 0;
    erased_ = 0;
    lineFeeds_.clear();
    topLine_ = 0;
    Append(text);
}

void PaneText::Append(std::string_view text) {
    const std::size_t end = erased_ + buffer_.size();
    for (std::size_t i = text.find('\n'); i != std::string_view::npos; i = text.find('\n', i + 1)) {
        lineFeeds_.push_back(end + i);
    }
    buffer_.append(text);
    DropOldestLines();
}

void PaneText::LimitLines(std::size_t lines) {
    lineLimit_ = lines;
    DropOldestLines();
}

int PaneText::LineFromChar(std::size_t index) const {
    const std::size_t position = erased_ + start_ + std::min(index, Length());
    return static_cast<int>(std::lower_bound(lineFeeds_.begin(), lineFeeds_.end(), position) -
                            lineFeeds_.begin());
}

int PaneText::LineCount() const {
    const bool openLastLine = Length() > 0 && buffer_.back() != '\n';
    return static_cast<int>(lineFeeds_.size()) + (openLastLine ? 1 : 0);
}

std::string_view PaneText::Line(int index) const {
    if (index < 0 || static_cast<std::size_t>(index) > lineFeeds_.size()) {
        return {};
    }
    const std::size_t begin = LineStart(index);
    const std::size_t end = static_cast<std::size_t>(index) < lineFeeds_.size()
                                ? lineFeeds_[static_cast<std::size_t>(index)] - erased_
                                : buffer_.size();
    return std::string_view(buffer_).substr(begin, end - begin);
}

void PaneText::LineScroll(int lines) {
    const long long wanted = static_cast<long long>(topLine_) + lines;
    topLine_ = static_cast<int>(std::clamp<long long>(wanted, 0, MaxTopLine()));
}

void PaneText::DropOldestLines() {
    if (lineLimit_ == 0) {
        return;
    }
    int dropped = 0;
    while (static_cast<std::size_t>(LineCount()) > lineLimit_) {
        start_ = lineFeeds_.front() + 1 - erased_;
        lineFeeds_.pop_front();
        ++dropped;
    }
    topLine_ = std::clamp(topLine_ - dropped, 0, MaxTopLine());
    Compact();
}

// Cuts the dropped bytes once they outweigh the live text, so each byte is moved a bounded
// number of times on average.
void PaneText::Compact() {
    if (start_ == 0 || start_ < buffer_.size() / 2) {
        return;
    }
    buffer_.erase(0, start_);
    erased_ += start_;
    start_ = 0;
}

std::size_t PaneText::LineStart(int index) const {
    return index == 0 ? start_ : lineFeeds_[static_cast<std::size_t>(index) - 1] + 1 - erased_;
}

int PaneText::MaxTopLine() const {
    return std::max(0, LineCount() - visibleLines_);
}

}  // namespace tarnweld::ui
