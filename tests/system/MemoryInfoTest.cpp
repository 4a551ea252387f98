/*
 * Checks how CMemoryInfo turns the figures of a memory source into text. Each test fills in the
 * status of a fake source first, because the constructor already reads it, and then compares the
 * texts. The object works from the figures of its last reading, so a later change in the source
 * shows only after Refresh. CopyFrom replaces those figures with another object's.
 */
#include "system/MemoryInfo.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "fakes/FakeMemorySource.h"

namespace tarnweld {
namespace {

constexpr std::uint64_t kGiB = std::uint64_t{1} << 30;

struct MemoryTextCase {
    std::uint64_t totalPhys;
    std::uint64_t availPhys;
    std::string totalText;
    std::string availText;
};

void PrintTo(const MemoryTextCase& memoryCase, std::ostream* out) {
    *out << memoryCase.totalPhys << " total, " << memoryCase.availPhys << " available";
}

class MemoryTexts : public testing::TestWithParam<MemoryTextCase> {};

TEST_P(MemoryTexts, Add640KiBAndShowTheTotalWithoutDecimals) {
    fakes::FakeMemorySource source;
    source.status.totalPhys = GetParam().totalPhys;
    source.status.availPhys = GetParam().availPhys;
    const CMemoryInfo memory(source);
    EXPECT_EQ(memory.GetTotalPhysText(), GetParam().totalText);
    EXPECT_EQ(memory.GetAvailPhysText(), GetParam().availText);
}

// The row with 4,294,967,295 needs a 64-bit sum: in 32 bits, adding 655,360 would wrap to 655,359
// and show about 640 KB instead of 4 GB.
INSTANTIATE_TEST_SUITE_P(
    Figures, MemoryTexts,
    testing::Values(MemoryTextCase{267'894'784, 123'456'789, "256 MB", "118.36 MB"},
                    MemoryTextCase{536'215'552, 1'000'000, "512 MB", "1.58 MB"},
                    // The addition lifts the figure into the next unit.
                    MemoryTextCase{1'073'086'464, 0, "1 GB", "640.00 KB"},
                    MemoryTextCase{4'294'967'295, 4'294'967'295, "4 GB", "4.00 GB"},
                    // Figures beyond 32 bits stay whole.
                    MemoryTextCase{24 * kGiB, 20 * kGiB, "24 GB", "20.00 GB"}));

TEST(MemoryInfo, ReadsOnceAtConstructionAndOnlyOnRefreshAfterwards) {
    fakes::FakeMemorySource source;
    source.status.totalPhys = 2 * kGiB;
    source.status.availPhys = kGiB;
    // Refresh takes no argument and reads this same source again, so the source is declared first
    // and outlives the object.
    CMemoryInfo memory(source);
    EXPECT_EQ(source.calls, 1);

    source.status.availPhys = 0;
    // The source now says 0, yet the earlier 1 GiB still shows. Asking twice proves that the
    // getter doesn't read either.
    EXPECT_EQ(memory.GetAvailPhysText(), "1.00 GB");
    EXPECT_EQ(memory.GetAvailPhysText(), "1.00 GB");

    memory.Refresh();
    EXPECT_EQ(source.calls, 2);
    // Zero available bytes plus the added 640 KiB.
    EXPECT_EQ(memory.GetAvailPhysText(), "640.00 KB");
}

TEST(MemoryInfo, ShowsNoFigureBeforeTheSourceHasEverRead) {
    fakes::FakeMemorySource source;
    // Drops whatever the fake fills in by default. A total alone must not pass for a reading: with
    // the addition, 1,000,000 would otherwise show as 2 MB.
    source.status = {};
    source.status.totalPhys = 1'000'000;
    const CMemoryInfo info(source);
    EXPECT_EQ(info.GetTotalPhysText(), "");
    EXPECT_EQ(info.GetAvailPhysText(), "");
}

TEST(MemoryInfo, CopyFromTakesAllEightFields) {
    fakes::FakeMemorySource source;
    // All eight values differ, so a field copied into the wrong place fails as surely as one left
    // out.
    source.status = {.length = 56,
                     .memoryLoad = 42,
                     .totalPhys = 8 * kGiB,
                     .availPhys = 3 * kGiB,
                     .totalPageFile = 2 * kGiB,
                     .availPageFile = kGiB,
                     .totalVirtual = 12 * kGiB,
                     .availVirtual = 5 * kGiB};
    const CMemoryInfo other(source);
    // The source is cleared before the second object reads it, so the values expected below can
    // come only from the copy.
    source.status = {};
    CMemoryInfo memory(source);

    memory.CopyFrom(other);

    const auto& copied = memory.status;
    EXPECT_EQ(copied.length, 56U);
    EXPECT_EQ(copied.memoryLoad, 42U);
    EXPECT_EQ(copied.totalPhys, 8 * kGiB);
    EXPECT_EQ(copied.availPhys, 3 * kGiB);
    EXPECT_EQ(copied.totalPageFile, 2 * kGiB);
    EXPECT_EQ(copied.availPageFile, kGiB);
    EXPECT_EQ(copied.totalVirtual, 12 * kGiB);
    EXPECT_EQ(copied.availVirtual, 5 * kGiB);
    // The texts must agree as well, so a copy has to count as a reading just as its origin does.
    EXPECT_EQ(memory.GetTotalPhysText(), other.GetTotalPhysText());
    EXPECT_EQ(memory.GetAvailPhysText(), other.GetAvailPhysText());
}

}  // namespace
}  // namespace tarnweld
