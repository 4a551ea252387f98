#pragma once

#include <cstdint>
#include <string>

namespace tarnweld {

// One tracked instance of a watched program, known by its exact (name, pid).
struct WatchedProcess {
    std::string name;  // as the snapshot reported it, not as the user typed it
    std::uint32_t pid = 0;
    std::uint32_t firstSeenTick = 0;
    std::uint32_t lastSeenTick = 0;
};

}  // namespace tarnweld
