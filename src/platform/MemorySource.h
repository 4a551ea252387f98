#pragma once

#include <cstdint>

namespace tarnweld::platform {

// The system's memory status, in bytes where not said otherwise. The byte figures are 64-bit:
// in 32 bits every machine beyond 4 GiB would read 4 GiB.
struct MemoryStatus {
    std::uint32_t length = 0;      // size of this record, set by the source; 0 before a reading
    std::uint32_t memoryLoad = 0;  // percent of physical memory in use
    std::uint64_t totalPhys = 0;
    std::uint64_t availPhys = 0;
    std::uint64_t totalPageFile = 0;
    std::uint64_t availPageFile = 0;
    std::uint64_t totalVirtual = 0;
    std::uint64_t availVirtual = 0;
};

class MemorySource {
public:
    virtual ~MemorySource() = default;

    // Fills every field, length included. Reports no failure.
    virtual void GlobalMemoryStatus(MemoryStatus& status) = 0;
};

}  // namespace tarnweld::platform
