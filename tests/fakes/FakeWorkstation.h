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
        platform::UtcTimeOfDay now = time;
        now.sinceEpoch = midnight + time.hour * 3600 + time.minute * 60 + time.second;
        time.second += secondsPerReading;
        time.minute += time.second / 60;
        time.second %= 60;
        return now;
    }
    std::string ComputerName() override { return computerName; }
    std::string BootId() override { return bootId; }

    std::uint32_t tick = 1000;
    platform::UtcTimeOfDay time{12, 34, 56};
    int secondsPerReading = 0;
    std::string computerName = "WORKSTATION";
    std::string bootId = "0123456789abcdef0123456789abcdef";
    // The start of the day that time is in: 2026-12-19 UTC.
    std::int64_t midnight = 1'797'638'400;
};

}  // namespace tarnweld::fakes
