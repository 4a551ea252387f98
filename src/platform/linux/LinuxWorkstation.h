#pragma once

#include "platform/Workstation.h"

namespace tarnweld::linux_platform {

class LinuxWorkstation : public platform::Workstation {
public:
    std::uint32_t GetTickCount() override;
    platform::UtcTimeOfDay GetSystemTime() override;
    std::string ComputerName() override;
};

}  // namespace tarnweld::linux_platform
