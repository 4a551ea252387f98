#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>

#include "platform/ProcessDetails.h"

namespace tarnweld::windows_platform {

// A FILETIME count (100 ns since 1601 UTC) as microseconds since 1970 UTC; nothing before 1970.
std::optional<std::uint64_t> MicrosecondsSince1970(std::uint64_t fileTime);

// The creation time of a process (GetProcessTimes), and the account and logon session of its
// token where this program may open it. An account's name is looked up once for each account,
// since the lookup may ask a domain controller.
class WindowsProcessDetails final : public platform::ProcessDetailSource {
public:
    platform::ProcessDetails Details(std::uint32_t pid) override;

private:
    void ReadToken(void* process, platform::ProcessDetails& details);
    std::optional<std::string> AccountName(void* sid);

    std::map<std::string, std::optional<std::string>> accountNames;  // by the SID's bytes
};

}  // namespace tarnweld::windows_platform
