#pragma once

#include <cstdint>
#include <string>

namespace tarnweld::platform {

struct UtcTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
    // The same reading as whole seconds since 1970 UTC, leap seconds left out.
    std::int64_t sinceEpoch = 0;
};

// Tick count, wall clock and identity of the machine and its boot, as the log lines need them.
class Workstation {
public:
    virtual ~Workstation() = default;

    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t GetTickCount() = 0;
    virtual UtcTimeOfDay GetSystemTime() = 0;
    // "COMPUTERNAME" when set, else the host name.
    virtual std::string ComputerName() = 0;
    // The boot the computer is in, the same for every program of one boot; empty where it
    // cannot be told.
    virtual std::string BootId() = 0;
};

}  // namespace tarnweld::platform
