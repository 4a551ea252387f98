#pragma once

#include <string>

#include "platform/MemorySource.h"
#include "platform/linux/SmallFile.h"

namespace tarnweld::linux_platform {

// Memory status from /proc/meminfo, read in one call. A reading that fails gives the last good
// one again, so the figures shown are never made up.
class LinuxMemorySource : public platform::MemorySource {
public:
    explicit LinuxMemorySource(std::string meminfoPath = "/proc/meminfo");

    void GlobalMemoryStatus(platform::MemoryStatus& status) override;

private:
    std::string meminfoPath;
    SmallFileReader reader;
    platform::MemoryStatus lastReading;
};

}  // namespace tarnweld::linux_platform
