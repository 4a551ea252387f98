#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "platform/ProcessDetails.h"
#include "platform/linux/SmallFile.h"

namespace tarnweld::linux_platform {

// The start of a process, in clock ticks after the boot: field 22 of a stat line
// "PID (NAME) STATE PPID ...", counted past the name's last ')'.
std::optional<std::uint64_t> ParseStartTicks(std::string_view stat);

// The boot time of the "btime" line of /proc/stat, in seconds since 1970 UTC.
std::optional<std::uint64_t> ParseBootTime(std::string_view procStat);

// A process's start time from its stat line and the boot time, and its owner: the owner of its
// directory, as ps shows it, with the name of that user. Names are looked up once for each
// user id, since a lookup may go to a directory server.
class ProcDetails final : public platform::ProcessDetailSource {
public:
    explicit ProcDetails(std::string procRoot = "/proc");

    platform::ProcessDetails Details(std::uint32_t pid) override;

private:
    std::optional<std::uint64_t> StartMicroseconds(const std::string& processFolder);
    const std::optional<std::string>& UserName(std::uint32_t userId);

    std::string procRoot;
    SmallFileReader reader;
    std::map<std::uint32_t, std::optional<std::string>> userNames;
};

}  // namespace tarnweld::linux_platform
