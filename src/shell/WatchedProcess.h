#pragma once

#include <cstdint>
#include <string>

#include "platform/ProcessDetails.h"

namespace tarnweld {

// One tracked instance of a watched program, known by its exact (name, pid).
struct WatchedProcess {
    std::string name;  // as the snapshot reported it, not as the user typed it
    std::uint32_t pid = 0;
    std::uint64_t firstSeenTick = 0;  // of the tick clock
    std::uint64_t lastSeenTick = 0;
    platform::ProcessDetails details;  // read once, when the instance appeared
};

}  // namespace tarnweld
