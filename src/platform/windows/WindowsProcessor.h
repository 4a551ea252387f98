#pragma once

#include "platform/Processor.h"

namespace tarnweld::windows_platform {

// GetSystemInfo's processor count; the EFLAGS ID flag, CPUID and RDTSC through the compiler;
// the performance counter, Sleep and timeGetTime; "~MHz" of processor 0 from the registry.
class WindowsProcessor : public platform::Processor {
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

}  // namespace tarnweld::windows_platform
