#include "ui/TimerSet.h"

#include <algorithm>
#include <climits>

namespace tarnweld::ui {

namespace {

constexpr std::chrono::milliseconds kShortestInterval{10};

}  // namespace

void TimerSet::Set(unsigned id, unsigned milliseconds, Clock::time_point now) {
    const auto interval = std::max(std::chrono::milliseconds(milliseconds), kShortestInterval);
    timers[id] = Timer{interval, now + interval};
}

int TimerSet::WaitMilliseconds(Clock::time_point now) const {
    if (timers.empty()) {
        return -1;
    }
    const auto next =
        std::min_element(timers.begin(), timers.end(), [](const auto& a, const auto& b) {
            return a.second.due < b.second.due;
        })->second.due;
    if (next <= now) {
        return 0;
    }
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(next - now).count();
    return static_cast<int>(std::min<decltype(wait)>(wait, INT_MAX));
}

std::vector<unsigned> TimerSet::TakeDue(Clock::time_point now) {
    std::vector<unsigned> due;
    for (auto& [id, timer] : timers) {
        if (timer.due > now) {
            continue;
        }
        due.push_back(id);
        timer.due += timer.interval;
        if (timer.due <= now) {
            timer.due = now + timer.interval;
        }
    }
    return due;
}

}  // namespace tarnweld::ui
