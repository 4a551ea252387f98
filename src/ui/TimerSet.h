#pragma once

#include <chrono>
#include <map>
#include <vector>

namespace tarnweld::ui {

// The timers of one dialog on the monotonic clock. A timer is due one interval after it was set
// or after the handler of its last tick returned, so that two ticks are never less than an
// interval apart: a late tick shifts the ones after it instead of being caught up on.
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
    // The timers due at this time, in ascending id. Each stays out of the running until Rearm.
    std::vector<unsigned> TakeDue(Clock::time_point now);
    // Once the tick of a timer taken as due has been handled: it is due again one interval
    // from now. A timer that was set again or killed meanwhile keeps what was done to it.
    void Rearm(unsigned id, Clock::time_point now);

private:
    struct Timer {
        std::chrono::milliseconds interval;
        Clock::time_point due;
        bool ticking = false;  // taken as due, its tick not yet handled
    };
    std::map<unsigned, Timer> timers;
};

}  // namespace tarnweld::ui
