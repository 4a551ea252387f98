#pragma once

#include <cstdint>
#include <string>

namespace tarnweld {

// One running process as the system reported it.
struct ProcessEntry {
    std::string name;
    std::uint32_t pid = 0;
};

}  // namespace tarnweld
