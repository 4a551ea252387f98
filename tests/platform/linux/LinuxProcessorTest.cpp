/*
 * Checks two parsers of recorded processor speed against fixed texts, then the processor class
 * against the machine that runs the test. The parsers give whole megahertz, or nothing when the
 * text does not hold a usable speed. The machine has no figures known beforehand, so its CPUID
 * record is compared with what the kernel reports, and its two clocks are read before and after a
 * sleep of known length.
 */
#include "platform/linux/LinuxProcessor.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <fstream>
#include <optional>
#include <string>
#include <string_view>

#include "cpu/CpuInfo.h"
#include "fakes/FakeScheduler.h"
#include "platform/linux/RecordedSpeed.h"

namespace tarnweld::linux_platform {
namespace {

// Dividing by 1,000 drops the rest: 2394800 gives 2394, and 999 gives 0, which is an answer and
// not a failure. The last case comes to 4294967296 MHz, one more than 32 bits hold, and is
// refused.
TEST(RecordedSpeedTest, KilohertzFile) {
    const struct {
        std::string_view text;
        std::optional<std::uint32_t> megahertz;
    } cases[] = {
        {"2400000\n", 2400},
        {"2394800\n", 2394},
        {" 3000000 \n", 3000},
        {"999", 0},
        {"", std::nullopt},
        {"\n", std::nullopt},
        {"n/a\n", std::nullopt},
        {"-2400000\n", std::nullopt},
        {"2400000 kHz\n", std::nullopt},
        {"99999999999999999999\n", std::nullopt},
        {"4294967296000\n", std::nullopt},
    };
    for (const auto& [text, megahertz] : cases) {
        EXPECT_EQ(MegahertzFromKilohertzText(text), megahertz) << '"' << text << '"';
    }
}

// Only the block that begins with processor 0 counts, wherever it stands. A speed ahead of that
// line or in another block is not taken, nor is a longer key such as "cpu MHz dynamic". Fractions
// are cut, so 2400.9 gives 2400.
TEST(RecordedSpeedTest, CpuinfoOfProcessorZero) {
    const struct {
        std::string_view text;
        std::optional<std::uint32_t> megahertz;
    } cases[] = {
        {"processor\t: 0\nvendor_id\t: AuthenticAMD\ncpu MHz\t\t: 2096.025\n\n"
         "processor\t: 1\ncpu MHz\t\t: 1400.000\n",
         2096},
        {"processor\t: 1\ncpu MHz\t\t: 1400.000\n\nprocessor\t: 0\ncpu MHz\t\t: 3600\n", 3600},
        {"processor\t: 0\nmodel name\t: x\n\nprocessor\t: 1\ncpu MHz\t\t: 1400.000\n",
         std::nullopt},
        {"cpu MHz\t\t: 1400.000\nprocessor\t: 0\n", std::nullopt},
        {"processor\t: 0\ncpu MHz dynamic\t: 5000\n", std::nullopt},
        {"processor\t: 0\ncpu MHz\t\t: unknown\n", std::nullopt},
        {"processor\t: 0\ncpu MHz\t\t: 2400.9", 2400},
        {"", std::nullopt},
    };
    for (const auto& [text, megahertz] : cases) {
        EXPECT_EQ(MegahertzFromCpuinfo(text), megahertz) << text;
    }
}

// The first value of a /proc/cpuinfo field, without surrounding blanks.
std::string CpuinfoField(std::string_view key) {
    std::ifstream cpuinfo("/proc/cpuinfo");
    std::string line;
    while (std::getline(cpuinfo, line)) {
        const auto colon = line.find(':');
        // Only blanks may stand between the key and the colon. Asking for "model" therefore passes
        // over "model name", where an n comes first.
        if (colon != std::string::npos && line.compare(0, key.size(), key) == 0 &&
            line.find_first_not_of(" \t", key.size()) == colon) {
            const auto first = line.find_first_not_of(' ', colon + 1);
            return first == std::string::npos ? "" : line.substr(first);
        }
    }
    return {};
}

TEST(LinuxProcessorTest, CpuObjectSeesThisMachine) {
    LinuxProcessor processor;
    fakes::FakeScheduler scheduler;
    const CCpuInfo info(processor, scheduler, false, false);

    EXPECT_EQ(info.GetCountText(), std::to_string(sysconf(_SC_NPROCESSORS_ONLN)));
#if defined(__x86_64__) || defined(__i386__)
    EXPECT_TRUE(info.GetCpuRecord().cpuidAvailable);
    const CCpuIdRecord& record = info.GetCpuRecord();
    EXPECT_EQ(record.GetVendorString(), CpuinfoField("vendor_id"));
    // The kernel adds the extended family and model as the vendors document.
    const std::uint32_t signature = record.signatureRegisters.eax;
    // The extended family is added only to a base of 15, and the extended model becomes the upper
    // four bits from family 6 up. A signature of 0x000906EA gives family 6, model 14 + (9 << 4) =
    // 158 and stepping 10.
    std::uint32_t family = (signature >> 8) & 0xFU;
    std::uint32_t model = (signature >> 4) & 0xFU;
    if (family == 0xF) {
        family += (signature >> 20) & 0xFFU;
    }
    if (family >= 6) {
        model += ((signature >> 16) & 0xFU) << 4;
    }
    EXPECT_EQ(std::to_string(family), CpuinfoField("cpu family"));
    EXPECT_EQ(std::to_string(model), CpuinfoField("model"));
    EXPECT_EQ(std::to_string(signature & 0xFU), CpuinfoField("stepping"));
#else
    EXPECT_FALSE(processor.IdFlagToggles());
    EXPECT_FALSE(info.GetCpuRecord().cpuidAvailable);
#endif
}

TEST(LinuxProcessorTest, ClocksCountInTheirUnits) {
    LinuxProcessor processor;
    std::int64_t frequency = 0;
    ASSERT_TRUE(processor.QueryPerformanceFrequency(frequency));
    // One tick is a nanosecond, so the sleep of 20 ms must count at least 20,000,000 ticks. There
    // is no upper bound, as a sleep may last longer.
    EXPECT_EQ(frequency, 1'000'000'000);

    std::int64_t before = 0;
    ASSERT_TRUE(processor.QueryPerformanceCounter(before));
    const std::uint32_t timerBefore = processor.TimeGetTime();
    processor.Sleep(20);
    std::int64_t after = 0;
    processor.QueryPerformanceCounter(after);
    const std::uint32_t timerAfter = processor.TimeGetTime();

    EXPECT_GE(after - before, 20'000'000);
    // The unsigned difference stays right if the 32-bit timer wraps during the sleep: from
    // 4294967290 to 14 is 20.
    EXPECT_GE(static_cast<std::int32_t>(timerAfter - timerBefore), 20);
}

}  // namespace
}  // namespace tarnweld::linux_platform
