/*
 * Answers questions about the processor and its timers from CPUID, the time-stamp counter, the
 * monotonic clock and the kernel's text files. Both timers derive from one nanosecond reading, so
 * they advance together. The recorded speed is looked up again at each request.
 */
#include "platform/linux/LinuxProcessor.h"

#include <fcntl.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <optional>

#include "platform/linux/RecordedSpeed.h"
#include "platform/linux/SmallFile.h"

#if defined(__x86_64__) || defined(__i386__)
#include <cpuid.h>
#include <x86intrin.h>
#define TARNWELD_X86 1
#endif

namespace tarnweld::linux_platform {

namespace {

constexpr std::int64_t kNanosecondsPerSecond = 1'000'000'000;

std::int64_t MonotonicNanoseconds() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Widened before the multiplication, which would overflow where time_t has 32 bits.
    return static_cast<std::int64_t>(now.tv_sec) * kNanosecondsPerSecond + now.tv_nsec;
}

// Goes from the base frequency to the maximum and then to /proc/cpuinfo. A file that can be read
// but yields no figure is passed over like one that cannot be read.
std::optional<std::uint32_t> RecordedMegahertz() {
    SmallFileReader reader;
    for (const char* path : {"/sys/devices/system/cpu/cpu0/cpufreq/base_frequency",
                             "/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq"}) {
        if (const FileReading text = reader.Read(AT_FDCWD, path); !text.Failed()) {
            if (const auto megahertz = MegahertzFromKilohertzText(text.text)) {
                return megahertz;
            }
        }
    }
    if (const FileReading text = reader.Read(AT_FDCWD, "/proc/cpuinfo"); !text.Failed()) {
        return MegahertzFromCpuinfo(text.text);
    }
    return std::nullopt;
}

}  // namespace

std::uint32_t LinuxProcessor::ProcessorCount() {
    const long online = sysconf(_SC_NPROCESSORS_ONLN);
    // The count only fails on a broken /sys; the program itself runs on one.
    return online > 0 ? static_cast<std::uint32_t>(online) : 1;
}

bool LinuxProcessor::IdFlagToggles() {
#if defined(__x86_64__)
    // Long mode cannot be entered without CPUID, so every 64-bit x86 processor has it.
    return true;
#elif defined(__i386__)
    // Flip the ID flag (bit 21) and see whether the processor keeps it flipped.
    unsigned before = 0;
    unsigned after = 0;
    // The flags are copied to both registers, bit 21 is flipped in the second, and that value is
    // loaded into the flags and read back. If the processor drops the change, both come out equal.
    // The early-clobber marks keep the two outputs in separate registers.
    __asm__ volatile(
        "pushfl\n\t"
        "popl %0\n\t"
        "movl %0, %1\n\t"
        "xorl $0x200000, %1\n\t"
        "pushl %1\n\t"
        "popfl\n\t"
        "pushfl\n\t"
        "popl %1\n\t"
        : "=&r"(before), "=&r"(after)
        :
        : "cc");
    return before != after;
#else
    return false;
#endif
}

platform::CpuidRegisters LinuxProcessor::Cpuid(std::uint32_t leaf) {
    platform::CpuidRegisters result;
#ifdef TARNWELD_X86
    __cpuid(leaf, result.eax, result.ebx, result.ecx, result.edx);
#else
    (void)leaf;
#endif
    // Without x86 the registers are returned as they were default-constructed.
    return result;
}

std::uint64_t LinuxProcessor::ReadTimeStampCounter() {
#ifdef TARNWELD_X86
    return __rdtsc();
#else
    return 0;
#endif
}

bool LinuxProcessor::QueryPerformanceFrequency(std::int64_t& frequency) {
    // The counter below counts nanoseconds, so its frequency is fixed at 1,000,000,000 per second;
    // the two must change together.
    frequency = kNanosecondsPerSecond;
    return true;
}

bool LinuxProcessor::QueryPerformanceCounter(std::int64_t& count) {
    count = MonotonicNanoseconds();
    return true;
}

void LinuxProcessor::Sleep(std::uint32_t milliseconds) {
    // Split because nanosleep rejects a nanosecond part of a full second or more: 1500 ms becomes
    // 1 s and 500,000,000 ns.
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1'000'000L};
    // A signal cuts the sleep short; the rest is slept again.
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

std::uint32_t LinuxProcessor::TimeGetTime() {
    // Wraps at 2^32 like the multimedia timer.
    return static_cast<std::uint32_t>(MonotonicNanoseconds() / 1'000'000);
}

bool LinuxProcessor::ReadRecordedSpeed(std::uint32_t& megahertz) {
    const auto recorded = RecordedMegahertz();
    // On failure the caller's megahertz is left untouched.
    if (!recorded) {
        return false;
    }
    megahertz = *recorded;
    return true;
}

}  // namespace tarnweld::linux_platform
