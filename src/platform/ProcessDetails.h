#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnweld::platform {

// What the system keeps of one process beyond its name and id. Each part is missing where it
// cannot be read (the process ended, or it is not ours to look at).
struct ProcessDetails {
    // When the process began, as the system keeps it: microseconds since 1970 UTC.
    std::optional<std::uint64_t> startMicroseconds;
    std::optional<std::uint32_t> userId;   // POSIX systems
    std::optional<std::string> userName;   // the account: "name", or "DOMAIN\user" on Windows
    std::optional<std::uint32_t> session;  // Windows' logon session
};

// Reads the details of one process. It costs more than a walk, so it is asked once for each new
// instance, never at every refresh.
class ProcessDetailSource {
public:
    virtual ~ProcessDetailSource() = default;

    virtual ProcessDetails Details(std::uint32_t pid) = 0;
};

}  // namespace tarnweld::platform
