#pragma once

#include <string>

#include "platform/MemorySource.h"

namespace tarnweld::linux_platform {

// Memory status from /proc/meminfo, read in one call.
class LinuxMemorySource : public platform::MemorySource {
public:
    explicit LinuxMemorySource(std::string meminfoPath = "/proc/meminfo");

    void GlobalMemoryStatus(platform::MemoryStatus& status) override;

private:
    std::string meminfoPath_;
};

}  // namespace tarnweld::linux_platform
