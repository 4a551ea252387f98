#pragma once

#include <cstdint>

namespace tarnweld::platform {

// The four registers one execution of CPUID leaves behind.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;

    friend bool operator==(const CpuidRegisters&, const CpuidRegisters&) = default;
};

// The processor and the clocks its speed is measured against. A Windows port answers each
// operation with the call of the same name (GetSystemInfo, the EFLAGS ID flag, CPUID, RDTSC,
// QueryPerformanceFrequency/Counter, Sleep, timeGetTime, the "~MHz" registry value).
class Processor {
public:
    virtual ~Processor() = default;

    // Processors online; at least 1.
    virtual std::uint32_t ProcessorCount() = 0;
    // True when the ID flag of EFLAGS can be flipped, that is when CPUID exists.
    virtual bool IdFlagToggles() = 0;
    virtual CpuidRegisters Cpuid(std::uint32_t leaf) = 0;
    virtual std::uint64_t ReadTimeStampCounter() = 0;

    // Counts per second of the high-resolution counter; false when there is none.
    virtual bool QueryPerformanceFrequency(std::int64_t& frequency) = 0;
    virtual bool QueryPerformanceCounter(std::int64_t& count) = 0;
    virtual void Sleep(std::uint32_t milliseconds) = 0;
    // Milliseconds since an arbitrary start, wrapping at 2^32.
    virtual std::uint32_t TimeGetTime() = 0;

    // Processor 0's speed as the system records it; false when it records none.
    virtual bool ReadRecordedSpeed(std::uint32_t& megahertz) = 0;
};

}  // namespace tarnweld::platform
