#pragma once

#include "platform/Processor.h"

namespace tarnweld::linux_platform {

// CPUID and the time-stamp counter through the compiler on x86 (elsewhere the ID flag never
// toggles); CLOCK_MONOTONIC for both timers; cpufreq or /proc/cpuinfo for the recorded speed.
class LinuxProcessor : public platform::Processor {
public:
    std::uint32_t ProcessorCount() override;
    bool IdFlagToggles() override;
    platform::CpuidRegisters Cpuid(std::uint32_t leaf) override;
    std::uint64_t ReadTimeStampCounter() override;

    bool QueryPerformanceFrequency(std::int64_t& frequency) override;
    bool QueryPerformanceCounter(std::int64_t& count) override;
    void Sleep(std::uint32_t milliseconds) override;
    std::uint32_t TimeGetTime() override;

    bool ReadRecordedSpeed(std::uint32_t& megahertz) override;
};

}  // namespace tarnweld::linux_platform
