/*
 * Works out due times from the time the caller passes in and never reads the clock itself. A loop
 * waits for WaitMilliseconds, handles the ids from TakeDue and calls Rearm after each; until then
 * ticking keeps a timer out of both.
 */
#include "ui/TimerSet.h"

#include <algorithm>
#include <climits>
#include <optional>

namespace tarnweld::ui {

namespace {

constexpr std::chrono::milliseconds kShortestInterval{10};

}  // namespace

void TimerSet::Set(unsigned id, unsigned milliseconds, Clock::time_point now) {
    const auto interval = std::max(std::chrono::milliseconds(milliseconds), kShortestInterval);
    timers[id] = Timer{interval, now + interval};
}

int TimerSet::WaitMilliseconds(Clock::time_point now) const {
    std::optional<Clock::time_point> next;
    for (const auto& [id, timer] : timers) {
        if (!timer.ticking && (!next || timer.due < *next)) {
            next = timer.due;
        }
    }
    if (!next) {
        return -1;
    }
    if (*next <= now) {
        return 0;
    }
    // Rounding 1.2 ms down to 1 would end the wait before the timer is due.
    const auto wait = std::chrono::ceil<std::chrono::milliseconds>(*next - now).count();
    return static_cast<int>(std::min<decltype(wait)>(wait, INT_MAX));
}

std::vector<unsigned> TimerSet::TakeDue(Clock::time_point now) {
    std::vector<unsigned> due;
    for (auto& [id, timer] : timers) {
        if (!timer.ticking && timer.due <= now) {
            timer.ticking = true;
            due.push_back(id);
        }
    }
    return due;
}

void TimerSet::Rearm(unsigned id, Clock::time_point now) {
    // Set stores a fresh timer that is not ticking, so one set again in its own handler keeps its
    // new due time.
    if (const auto timer = timers.find(id); timer != timers.end() && timer->second.ticking) {
        timer->second.ticking = false;
        timer->second.due = now + timer->second.interval;
    }
}

}  // namespace tarnweld::ui
