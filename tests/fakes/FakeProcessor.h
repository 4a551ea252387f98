#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/Processor.h"

namespace tarnweld::fakes {

using CpuidTable = std::map<std::uint32_t, platform::CpuidRegisters>;

// Reads a register dump: one "CPUID LLLLLLLL: EAX-EBX-ECX-EDX" line per leaf, in hexadecimal.
inline CpuidTable LoadCpuidDump(const std::filesystem::path& path) {
    std::ifstream file(path);
    if (!file) {
        throw std::runtime_error("cannot open " + path.string());
    }
    CpuidTable table;
    std::string line;
    while (std::getline(file, line)) {
        unsigned leaf = 0;
        platform::CpuidRegisters registers;
        if (std::sscanf(line.c_str(), "CPUID %x: %x-%x-%x-%x", &leaf, &registers.eax,
                        &registers.ebx, &registers.ecx, &registers.edx) == 5) {
            table[leaf] = registers;
        }
    }
    return table;
}

// A processor answering CPUID from a table, with one scripted clock behind its three timers:
// only Sleep and reads of the millisecond timer move it. By default it has no CPUID leaves at
// all, so a CPU object built on it measures nothing.
class FakeProcessor : public platform::Processor {
public:
    static constexpr std::uint64_t kNanosecondsPerSecond = 1'000'000'000;

    std::uint32_t ProcessorCount() override { return processorCount; }
    bool IdFlagToggles() override { return idFlagToggles; }

    platform::CpuidRegisters Cpuid(std::uint32_t leaf) override {
        executedLeaves.push_back(leaf);
        if (const auto found = leaves.find(leaf); found != leaves.end()) {
            return found->second;
        }
        // Processors of that age answer a leaf beyond their range with their highest standard
        // leaf, extended leaves included.
        const std::uint32_t highest = HighestStandardLeaf();
        if (const auto last = leaves.find(highest); leaf > highest && last != leaves.end()) {
            return last->second;
        }
        return {};
    }

    std::uint64_t ReadTimeStampCounter() override {
        return timeStampStart + Scale(nanoseconds, cyclesPerSecond);
    }

    bool QueryPerformanceFrequency(std::int64_t& frequency) override {
        frequency = performanceFrequency;
        return hasPerformanceCounter;
    }
    bool QueryPerformanceCounter(std::int64_t& count) override {
        count = static_cast<std::int64_t>(
            Scale(nanoseconds, static_cast<std::uint64_t>(performanceFrequency)));
        return hasPerformanceCounter;
    }
    void Sleep(std::uint32_t milliseconds) override {
        sleeps.push_back(milliseconds);
        if (sleepMovesClock) {
            nanoseconds += std::uint64_t{milliseconds} * 1'000'000;
        }
    }
    std::uint32_t TimeGetTime() override {
        ++timerReads;
        const auto now = static_cast<std::uint32_t>(timerStart + nanoseconds / 1'000'000);
        nanoseconds += timerStepNanoseconds;
        return now;
    }

    bool ReadRecordedSpeed(std::uint32_t& megahertz) override {
        ++recordedSpeedReads;
        if (hasRecordedSpeed) {
            megahertz = recordedSpeed;
        }
        return hasRecordedSpeed;
    }

    std::uint32_t HighestStandardLeaf() const {
        const auto leaf0 = leaves.find(0);
        return leaf0 == leaves.end() ? 0 : leaf0->second.eax;
    }

    std::uint32_t processorCount = 1;
    bool idFlagToggles = true;
    CpuidTable leaves;
    std::vector<std::uint32_t> executedLeaves;

    std::uint64_t nanoseconds = 0;
    std::uint64_t cyclesPerSecond = 1'000'000'000;
    std::uint64_t timeStampStart = 0;
    bool hasPerformanceCounter = true;
    std::int64_t performanceFrequency = 10'000'000;
    bool sleepMovesClock = true;
    std::vector<std::uint32_t> sleeps;
    std::uint32_t timerStart = 0;
    std::uint64_t timerStepNanoseconds = 1'000'000;
    int timerReads = 0;
    bool hasRecordedSpeed = false;
    std::uint32_t recordedSpeed = 0;
    int recordedSpeedReads = 0;

private:
    // time × rate ÷ 10^9, split so that neither product overflows.
    static std::uint64_t Scale(std::uint64_t time, std::uint64_t perSecond) {
        return time / kNanosecondsPerSecond * perSecond +
               time % kNanosecondsPerSecond * perSecond / kNanosecondsPerSecond;
    }
};

}  // namespace tarnweld::fakes
