#include "platform/linux/LinuxWorkstation.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>

namespace tarnweld::linux_platform {

std::uint32_t LinuxWorkstation::GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
    // 32 bits: it wraps after 49.7 days, which the tick arithmetic of the tracker allows for.
    return static_cast<std::uint32_t>(milliseconds);
}

platform::UtcTimeOfDay LinuxWorkstation::GetSystemTime() {
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    return {utc.tm_hour, utc.tm_min, utc.tm_sec};
}

std::string LinuxWorkstation::ComputerName() {
    if (const char* name = std::getenv("COMPUTERNAME")) {
        return name;
    }
    char host[HOST_NAME_MAX + 1] = {};
    if (gethostname(host, sizeof host - 1) != 0) {
        return {};
    }
    return host;
}

}  // namespace tarnweld::linux_platform
