#pragma once

#include "platform/Workstation.h"

namespace tarnweld::linux_platform {

class LinuxWorkstation : public platform::Workstation {
public:
    std::uint32_t GetTickCount() override;
    platform::UtcTimeOfDay GetSystemTime() override;
    std::string ComputerName() override;
    // The kernel's boot id without its dashes, as the journal's _BOOT_ID writes it.
    std::string BootId() override;
};

}  // namespace tarnweld::linux_platform
