#pragma once

#include <cstdint>
#include <optional>

#include "platform/Workstation.h"

namespace tarnweld {

// The tick count carried on in 64 bits, so that run times and idle gaps of any length come out
// right. Each reading adds what the 32-bit count moved since the reading before, by the same
// wrapping subtraction as ever: right while readings come less than 49.7 days apart, as the
// refreshes do. Until the count first wraps, a reading is the count itself.
class TickClock {
public:
    explicit TickClock(platform::Workstation& workstation) : clock(workstation) {}

    std::uint64_t Now();

private:
    platform::Workstation& clock;
    std::optional<std::uint32_t> lastCount;
    std::uint64_t now = 0;
};

}  // namespace tarnweld
