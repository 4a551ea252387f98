#pragma once

#include <cstdint>

namespace tarnweld::platform {

// The system's memory status. The byte figures are 64-bit so that machines beyond 4 GiB read
// true; the field names follow the record the program was first written against.
struct MemoryStatus {
    std::uint32_t dwLength = 0;      // size of this record, set by the source
    std::uint32_t dwMemoryLoad = 0;  // percent of physical memory in use
    std::uint64_t dwTotalPhys = 0;
    std::uint64_t dwAvailPhys = 0;
    std::uint64_t dwTotalPageFile = 0;
    std::uint64_t dwAvailPageFile = 0;
    std::uint64_t dwTotalVirtual = 0;
    std::uint64_t dwAvailVirtual = 0;
};

class MemorySource {
public:
    virtual ~MemorySource() = default;

    // Fills every field, dwLength included. Reports no failure.
    virtual void GlobalMemoryStatus(MemoryStatus& status) = 0;
};

}  // namespace tarnweld::platform
