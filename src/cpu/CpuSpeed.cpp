/*
 * Determines the clock speed in whole megahertz by dividing elapsed time stamp cycles by elapsed
 * time, or by taking a recorded value. MeasureSpeed first checks vendor and family, then
 * RunSpeedMethods tries up to three sources at high priority until one gives a nonzero result.
 * Zero therefore means "no result" throughout, and each method must return it on failure for the
 * next one to get its turn.
 */
#include "cpu/CpuInfo.h"

namespace tarnweld {

namespace {

constexpr std::uint32_t kPerfCounterSleepMs = 300;
constexpr std::int32_t kTimerLeadInMs = 1;      // spin until more than this has passed
constexpr std::int32_t kTimerIntervalMs = 500;  // then until more than this has passed
// At 1 MHz, 500 ms hold 500,000 cycles.
constexpr std::uint32_t kCyclesPerTimerMegahertz = 500'000;

// Only bits 8 to 11 count: a signature of 0x673 gives family 6.
std::uint32_t FamilyOf(const CpuidRegisters& signature) {
    return (signature.eax >> 8) & 0xFU;
}

// Restores the class in force before, whatever a speed method does.
class HighPriorityScope {
public:
    explicit HighPriorityScope(platform::Scheduler& priorities)
        : scheduler(priorities), saved(priorities.GetPriorityClass()) {
        scheduler.SetPriorityClass(platform::PriorityClass::High);
    }
    HighPriorityScope(const HighPriorityScope&) = delete;
    HighPriorityScope& operator=(const HighPriorityScope&) = delete;
    ~HighPriorityScope() { scheduler.SetPriorityClass(saved); }

private:
    platform::Scheduler& scheduler;
    const platform::PriorityClass saved;
};

// counts × 10^6 ÷ frequency, truncated, without overflowing for long intervals.
std::int64_t CountsToMicroseconds(std::int64_t counts, std::int64_t frequency) {
    constexpr std::int64_t kMicrosecondsPerSecond = 1'000'000;
    // Whole seconds and the remainder are scaled separately: 25 counts at 10 per second give
    // 2,000,000 + 500,000. The frequency must not be zero; the caller rules that out.
    return counts / frequency * kMicrosecondsPerSecond +
           counts % frequency * kMicrosecondsPerSecond / frequency;
}

}  // namespace

void CCpuInfo::MeasureSpeed() {
    // For other processors speedText keeps the "0" from construction; "Unknown" means that every
    // method was tried and gave nothing.
    if (IsSpeedMeasurable()) {
        const std::uint32_t megahertz = RunSpeedMethods();
        speedText = megahertz == 0 ? "Unknown" : std::to_string(megahertz) + " MHz";
    }
    WriteReportLine("Final determined speed: ", speedText);
}

bool CCpuInfo::IsSpeedMeasurable() const {
    const int vendor = cpuRecord.GetVendorCode();
    const std::uint32_t family = FamilyOf(cpuRecord.signatureRegisters);
    return (vendor == VendorIntel && family > 4) || (vendor == VendorAmd && family > 5);
}

std::uint32_t CCpuInfo::RunSpeedMethods() {
    const HighPriorityScope highPriority(scheduler);
    std::uint32_t megahertz = SpeedFromPerfCounter();
    WriteReportLine("CPU Speed from QueryPerformanceFrequency: ", megahertz);
    if (megahertz == 0) {
        megahertz = SpeedFromRegistry();
        WriteReportLine("CPU Speed from Registry [NT only]", megahertz);
    }
    // Tried last because it keeps the processor busy for over half a second.
    if (megahertz == 0) {
        megahertz = SpeedFromTimer();
        WriteReportLine("CPU Speed -- old, slow method: ", megahertz);
    }
    return megahertz;
}

std::uint32_t CCpuInfo::SpeedFromPerfCounter() {
    std::int64_t frequency = 0;
    if (!processor.QueryPerformanceFrequency(frequency) || frequency <= 0) {
        return 0;
    }
    std::int64_t startCount = 0;
    processor.QueryPerformanceCounter(startCount);
    const std::uint32_t startCycles = ReadTimeStamp();
    processor.Sleep(kPerfCounterSleepMs);
    const std::uint32_t endCycles = ReadTimeStamp();
    std::int64_t endCount = 0;
    processor.QueryPerformanceCounter(endCount);

    const std::int64_t microseconds = CountsToMicroseconds(endCount - startCount, frequency);
    // A counter that did not move measured nothing.
    if (microseconds <= 0) {
        return 0;
    }
    // Unsigned subtraction stays right across one wrap of the 32-bit stamp. Cycles per microsecond
    // are megahertz: 900,000,000 cycles in 300,000 microseconds give 3000.
    const std::uint64_t cycles = endCycles - startCycles;
    return static_cast<std::uint32_t>(cycles / static_cast<std::uint64_t>(microseconds));
}

std::uint32_t CCpuInfo::SpeedFromTimer() {
    const std::uint32_t before = processor.TimeGetTime();
    std::uint32_t start = before;
    // Waiting for the timer to move on starts the interval close to a tick. The signed difference
    // stays right when the millisecond count wraps to zero.
    while (static_cast<std::int32_t>(start - before) <= kTimerLeadInMs) {
        start = processor.TimeGetTime();
    }
    const std::uint32_t startCycles = ReadTimeStamp();
    while (static_cast<std::int32_t>(processor.TimeGetTime() - start) <= kTimerIntervalMs) {
    }
    // A difference of 1,000,000,000 cycles comes out as 2000 MHz.
    const std::uint32_t endCycles = ReadTimeStamp();
    // Assumes exactly 500 ms although at least 501 have passed.
    return (endCycles - startCycles) / kCyclesPerTimerMegahertz;
}

std::uint32_t CCpuInfo::SpeedFromRegistry() {
    std::uint32_t megahertz = 0;
    if (!processor.ReadRecordedSpeed(megahertz)) {
        return 0;
    }
    return megahertz;
}

std::uint32_t CCpuInfo::ReadTimeStamp() {
    // Keeps the low 32 bits, so callers may use only differences between two readings, never a
    // single value.
    return static_cast<std::uint32_t>(processor.ReadTimeStampCounter());
}

}  // namespace tarnweld
