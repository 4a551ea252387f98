#include "platform/linux/LinuxWorkstation.h"

#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <ctime>
#include <fstream>

namespace tarnweld::linux_platform {

std::uint32_t LinuxWorkstation::GetTickCount() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    const auto milliseconds = static_cast<std::uint64_t>(now.tv_sec) * 1000U +
                              static_cast<std::uint64_t>(now.tv_nsec) / 1'000'000U;
    // 32 bits: it wraps after 49.7 days, which the tick arithmetic of the tracker allows for.
    return static_cast<std::uint32_t>(milliseconds);
}

// The count of seconds since the epoch leaves out leap seconds, so every day has 86,400 of
// them. gmtime_r is no help: it counts the leap seconds of a "right/" zone file.
platform::UtcTimeOfDay LinuxWorkstation::GetSystemTime() {
    constexpr std::time_t kSecondsPerDay = 86'400;
    const std::time_t now = std::time(nullptr);
    const auto secondOfDay =
        static_cast<int>((now % kSecondsPerDay + kSecondsPerDay) % kSecondsPerDay);
    return {secondOfDay / 3600, secondOfDay / 60 % 60, secondOfDay % 60, now};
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

std::string LinuxWorkstation::BootId() {
    std::ifstream file("/proc/sys/kernel/random/boot_id");
    std::string text;
    std::getline(file, text);
    std::erase(text, '-');
    return text;
}

}  // namespace tarnweld::linux_platform
