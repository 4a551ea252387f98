#pragma once

#include <chrono>
#include <map>
#include <vector>

namespace tarnweld::ui {

// The timers of one dialog on the monotonic clock. A timer that is late fires once and is due
// again one interval later; missed periods are dropped, never queued.
class TimerSet {
public:
    using Clock = std::chrono::steady_clock;

    // Replaces a timer of the same id. Like the system's timers, nothing runs more often than
    // every 10 ms.
    void Set(unsigned id, unsigned milliseconds, Clock::time_point now);
    void Kill(unsigned id) { timers.erase(id); }
    bool Has(unsigned id) const { return timers.contains(id); }

    // Milliseconds until the next timer is due, rounded up; -1 when there is none, as poll
    // takes it.
    int WaitMilliseconds(Clock::time_point now) const;
    // The timers due at this time, in ascending id, each set up for its next period.
    std::vector<unsigned> TakeDue(Clock::time_point now);

private:
    struct Timer {
        std::chrono::milliseconds interval;
        Clock::time_point due;
    };
    std::map<unsigned, Timer> timers;
};

}  // namespace tarnweld::ui
