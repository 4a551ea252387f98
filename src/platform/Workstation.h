#pragma once

#include <cstdint>
#include <string>

namespace tarnweld::platform {

struct UtcTimeOfDay {
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// Tick count, wall clock and identity of the machine, as the log lines need them.
class Workstation {
public:
    virtual ~Workstation() = default;

    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t GetTickCount() = 0;
    virtual UtcTimeOfDay GetSystemTime() = 0;
    // "COMPUTERNAME" when set, else the host name.
    virtual std::string ComputerName() = 0;
};

}  // namespace tarnweld::platform
