#pragma once

#include <optional>
#include <string>

#include "platform/Workstation.h"

namespace tarnweld::windows_platform {

// GetTickCount, GetSystemTime, and the "COMPUTERNAME" variable or else the computer's name,
// both read in UTF-16.
class WindowsWorkstation : public platform::Workstation {
public:
    std::uint32_t GetTickCount() override;
    platform::UtcTimeOfDay GetSystemTime() override;
    std::string ComputerName() override;
    // From the kernel's boot time, read once.
    std::string BootId() override;

private:
    std::optional<std::string> bootId;
};

}  // namespace tarnweld::windows_platform
