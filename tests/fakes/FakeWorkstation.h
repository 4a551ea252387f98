#pragma once

#include <cstdint>
#include <string>

#include "platform/Workstation.h"

namespace tarnweld::fakes {

// A clock that moves only when the test moves it.
class FakeWorkstation : public platform::Workstation {
public:
    std::uint32_t GetTickCount() override { return tick; }
    // Each reading moves the clock on by secondsPerReading, so that readings can be told apart.
    platform::UtcTimeOfDay GetSystemTime() override {
        const platform::UtcTimeOfDay now = time;
        time.second += secondsPerReading;
        time.minute += time.second / 60;
        time.second %= 60;
        return now;
    }
    std::string ComputerName() override { return computerName; }

    std::uint32_t tick = 1000;
    platform::UtcTimeOfDay time{12, 34, 56};
    int secondsPerReading = 0;
    std::string computerName = "WORKSTATION";
};

}  // namespace tarnweld::fakes
