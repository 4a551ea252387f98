#pragma once

#include <cstdint>
#include <string>

#include "platform/Workstation.h"

namespace tarnweld::fakes {

// A clock that moves only when the test moves it.
class FakeWorkstation : public platform::Workstation {
public:
    std::uint32_t GetTickCount() override { return tick; }
    platform::UtcTimeOfDay GetSystemTime() override { return time; }
    std::string ComputerName() override { return computerName; }

    std::uint32_t tick = 1000;
    platform::UtcTimeOfDay time{12, 34, 56};
    std::string computerName = "WORKSTATION";
};

}  // namespace tarnweld::fakes
