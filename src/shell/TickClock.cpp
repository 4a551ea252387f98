/*
 * Extends a wrapping 32-bit tick count to 64 bits across successive calls.
 */
#include "shell/TickClock.h"

namespace tarnweld {

std::uint64_t TickClock::Now() {
    const std::uint32_t count = clock.GetTickCount();
    // From 0xFFFFFFF0 to 0x10 the 32-bit difference is 0x20, so a wrap still moves the time
    // forward.
    now = lastCount ? now + static_cast<std::uint32_t>(count - *lastCount) : count;
    lastCount = count;
    return now;
}

}  // namespace tarnweld
