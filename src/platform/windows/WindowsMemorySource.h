#pragma once

#include "platform/MemorySource.h"

namespace tarnweld::windows_platform {

// GlobalMemoryStatusEx: every figure in 64 bits. A call that fails leaves the latest reading.
class WindowsMemorySource : public platform::MemorySource {
public:
    void GlobalMemoryStatus(platform::MemoryStatus& status) override;

private:
    platform::MemoryStatus lastReading;
};

}  // namespace tarnweld::windows_platform
