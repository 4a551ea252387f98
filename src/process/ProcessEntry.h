#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "process/RecycledBlocks.h"

namespace tarnweld {

// One running process as the system reported it.
struct ProcessEntry {
    std::string name;
    std::uint32_t pid = 0;

    // A snapshot makes one for every process at every refresh.
    static void* operator new(std::size_t size) { return TakeRecycled<ProcessEntry>(size); }
    static void operator delete(void* memory, std::size_t size) noexcept {
        GiveRecycled<ProcessEntry>(memory, size);
    }
};

}  // namespace tarnweld
