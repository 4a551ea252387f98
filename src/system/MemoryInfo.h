#pragma once

#include <string>

#include "platform/MemorySource.h"

namespace tarnweld {

// The latest memory status and the two physical-memory texts of the status line.
class CMemoryInfo {
public:
    // Takes the first reading, so both texts are valid at once.
    explicit CMemoryInfo(platform::MemorySource& source);
    virtual ~CMemoryInfo() = default;

    virtual void Refresh();
    // Part of the class's interface; the program itself never copies one.
    virtual void CopyFrom(const CMemoryInfo& other);

    // Total with 0 decimals, available with 2, each with 640 KiB added.
    std::string GetTotalPhysText() const;
    std::string GetAvailPhysText() const;

    platform::MemoryStatus status;

private:
    platform::MemorySource& source;
};

}  // namespace tarnweld
