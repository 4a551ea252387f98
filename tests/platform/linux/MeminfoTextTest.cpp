/*
 * Feeds meminfo text of the test's own to ParseMeminfo and checks the MemoryStatus that comes
 * back, then checks that LinuxMemorySource fills the same structure from a file. The kB figures
 * become bytes, and the load and the commit space left are worked out from pairs of them. The text
 * must give both physical figures or there is no result; the swap figures may be missing. The last
 * test reads the real machine, so it can check relations but no fixed numbers.
 */
#include "platform/linux/MeminfoText.h"

#include <gtest/gtest.h>

#include <cstdint>

#include "platform/linux/LinuxMemorySource.h"
#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

constexpr std::uint64_t kKiB = 1024;

// MemFree is larger than MemAvailable here, so a parser that took the wrong one of the two would
// give another availPhys and another load.
constexpr const char* kMeminfo =
    "MemTotal:       24683548 kB\n"
    "MemFree:        20349680 kB\n"
    "MemAvailable:   18512661 kB\n"
    "Buffers:          102400 kB\n"
    "SwapCached:            0 kB\n"
    "SwapTotal:       2097148 kB\n"
    "SwapFree:        1048574 kB\n"
    "CommitLimit:    14439920 kB\n"
    "Committed_AS:    4439920 kB\n"
    "HugePages_Total:       0\n";

TEST(ParseMeminfo, TakesPhysicalMemorySwapAndCommitFiguresInBytes) {
    const platform::MemoryStatus status = ParseMeminfo(kMeminfo).value();

    EXPECT_EQ(status.length, sizeof(platform::MemoryStatus));
    EXPECT_EQ(status.totalPhys, 24'683'548 * kKiB);
    EXPECT_EQ(status.availPhys, 18'512'661 * kKiB);
    EXPECT_EQ(status.memoryLoad, 25U);  // 6,170,887 of 24,683,548 KiB in use
    EXPECT_EQ(status.totalPageFile, 2'097'148 * kKiB);
    EXPECT_EQ(status.availPageFile, 1'048'574 * kKiB);
    // The virtual figures come from the commit lines: CommitLimit is the total, and 14,439,920
    // less the 4,439,920 of Committed_AS leaves 10,000,000 KiB.
    EXPECT_EQ(status.totalVirtual, 14'439'920 * kKiB);
    EXPECT_EQ(status.availVirtual, 10'000'000 * kKiB);
}

// 500 less 900 would wrap round to a huge unsigned number, so it has to stop at zero. The last
// line has no newline and still counts.
TEST(ParseMeminfo, ReadsMissingFiguresAsZeroAndOvercommitAsNothingLeft) {
    const platform::MemoryStatus status = ParseMeminfo(
                                              "MemTotal: 1000 kB\n"
                                              "MemAvailable: 0 kB\n"
                                              "CommitLimit: 500 kB\n"
                                              "Committed_AS: 900 kB")
                                              .value();

    EXPECT_EQ(status.totalPhys, 1000 * kKiB);
    EXPECT_EQ(status.availPhys, 0U);
    EXPECT_EQ(status.memoryLoad, 100U);
    EXPECT_EQ(status.totalPageFile, 0U);
    EXPECT_EQ(status.availVirtual, 0U);
}

TEST(ParseMeminfo, ReadsNothingWithoutBothPhysicalFigures) {
    // 18014398509481984 is 2^54, which times 1024 is 2^64, one more than 64 bits hold; the twenty
    // nines are too large even before that.
    for (const char* text : {"", "MemTotal: 1000 kB\n", "MemAvailable: 10 kB\n",
                             "MemTotal: lots\nMemAvailable: 10 kB\n",
                             "MemTotal: 18014398509481984 kB\nMemAvailable: 10 kB\n",
                             "MemTotal: 99999999999999999999 kB\nMemAvailable: 10 kB\n"}) {
        EXPECT_FALSE(ParseMeminfo(text).has_value()) << text;
    }
}

TEST(LinuxMemorySource, ReadsTheFileItIsGiven) {
    const TempDirectory dir;
    LinuxMemorySource source(dir.Write("meminfo", kMeminfo).string());
    platform::MemoryStatus status;
    source.GlobalMemoryStatus(status);
    EXPECT_EQ(status.totalPhys, 24'683'548 * kKiB);
    EXPECT_EQ(status.availVirtual, 10'000'000 * kKiB);
}

TEST(LinuxMemorySource, ReportsThisMachinesMemory) {
    LinuxMemorySource source;
    platform::MemoryStatus status;
    source.GlobalMemoryStatus(status);
    EXPECT_GT(status.totalPhys, 0U);
    EXPECT_GT(status.availPhys, 0U);
    EXPECT_LE(status.availPhys, status.totalPhys);
}

}  // namespace
}  // namespace tarnweld::linux_platform
