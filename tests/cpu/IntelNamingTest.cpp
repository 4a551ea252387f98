/*
 * Checks how CCpuInfo names Intel processors when no brand string is available. The name comes
 * from family and model in the signature, and for some models also from the leaf-2 cache
 * descriptors or the brand index in leaf 1, with " with MMX" added when the feature flag is set.
 * CheckCacheDescriptors is tested alone first, then the table through whole CCpuInfo objects built
 * from small made-up processors. The last tests cover the brand string taking the table's place,
 * repeated runs and vendors other than Intel.
 */
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "cpu/CpuInfo.h"
#include "cpu/CpuTestSupport.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"

namespace tarnweld {
namespace {

using testing::Dump;
using testing::kMmxFlag;
using testing::VendorLeaf;

TEST(IntelNamingTest, CacheDescriptorsAreReadFromTheTopByteDown) {
    // Each byte is a descriptor of its own: 0x40 sets noL2, and 0x44 or 0x45 sets largeL2. So
    // 0x40450000 sets both, while 0x41424346 sets neither, because its bytes are only neighbours
    // of those values. With skipLowByte the lowest byte is ignored, which is why 0x00000040 counts
    // in one case and not in another.
    const struct {
        std::uint32_t value;
        bool skipLowByte;
        bool noL2;
        bool largeL2;
    } cases[] = {
        {0x40000000, true, true, false},   {0x00400000, true, true, false},
        {0x00004000, true, true, false},   {0x00000040, false, true, false},
        {0x00000040, true, false, false},  {0x00000044, true, false, false},
        {0x00000044, false, false, true},  {0x45000000, true, false, true},
        {0x00440045, false, false, true},  {0x40450000, true, true, true},
        {0x0C040843, false, false, false}, {0x80000040, false, true, false},
        {0x41424346, false, false, false},
    };
    fakes::FakeProcessor processor;
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, false, false);
    for (const auto& expected : cases) {
        // Both start as false for each case because the call only ever sets them, and a flag left
        // over from the previous case would hide a failure.
        bool noL2 = false;
        bool largeL2 = false;
        info.CheckCacheDescriptors(expected.value, noL2, largeL2, expected.skipLowByte);
        EXPECT_EQ(noL2, expected.noL2) << std::hex << expected.value << ' ' << expected.skipLowByte;
        EXPECT_EQ(largeL2, expected.largeL2) << std::hex << expected.value;
    }
}

// The flags are passed by reference and build up over several registers, so a later register
// without descriptors must not undo what an earlier one found.
TEST(IntelNamingTest, CacheDescriptorsNeverClearAFlag) {
    fakes::FakeProcessor processor;
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, false, false);
    bool noL2 = true;
    bool largeL2 = true;
    info.CheckCacheDescriptors(0, noL2, largeL2, false);
    EXPECT_TRUE(noL2);
    EXPECT_TRUE(largeL2);
}

// The default leaf 2 is neutral: the low byte of EAX is 1, so one execution is enough, and no
// descriptor in it is 0x40, 0x44 or 0x45. A case that leaves it alone tests the signature or brand
// index only.
struct IntelCase {
    std::uint32_t signature;
    std::string name;
    std::uint32_t brandIndex = 0;
    bool mmx = false;
    platform::CpuidRegisters leaf2 = {0x03020101, 0, 0, 0x0C040843};
};

// An Intel processor with standard leaves 0 to 2 and no extended ones.
std::string NameOf(const IntelCase& processorCase) {
    fakes::FakeProcessor processor;
    // The brand index goes into EBX of leaf 1, and the MMX flag is bit 23 of EDX. The highest
    // standard leaf is 2, so the descriptors are read.
    processor.leaves = {
        {0, VendorLeaf(2, "GenuineIntel")},
        {1,
         {processorCase.signature, processorCase.brandIndex, 0, processorCase.mmx ? kMmxFlag : 0}},
        {2, processorCase.leaf2},
    };
    fakes::FakeScheduler scheduler;
    const CCpuInfo info(processor, scheduler, false, false);
    return info.GetCpuRecord().GetProcessorName();
}

TEST(IntelNamingTest, NamesFromSignatureBrandIndexAndCache) {
    // The second hex digit from the right is the model and the third the family: 0x672 is family
    // 6, model 7. For models 5 and 7, descriptor 0x40 gives the Celeron name, which says model 5
    // for both, 0x44 or 0x45 gives Xeon, and neither gives the plain name. Only the low byte of
    // the brand index counts, so 0x102 is read as 2.
    const IntelCase cases[] = {
        {0x400, "Intel486(TM) DX processor"},
        {0x410, "Intel486(TM) DX processor"},
        {0x420, "Intel486(TM) SX processor"},
        {0x430, "IntelDX2(TM) processor"},
        {0x440, "Intel486(TM) processor"},
        {0x450, "IntelSX2(TM) processor"},
        {0x460, "Intel 486 processor"},
        {0x470, "Writeback Enhanced IntelDX2(TM) processor"},
        {0x480, "IntelDX4(TM) processor"},
        {0x490, "Intel 486 processor"},
        {0x4C0, "Intel 486 processor"},
        {0x4F0, "Intel 486 processor"},
        {0x521, "Intel Pentium(R) processor"},
        {0x543, "Intel Pentium(R) processor with MMX", 0, true},
        {0x611, "Intel Pentium(R) Pro processor"},
        {0x633, "Intel Pentium(R) II processor, model 3 with MMX", 0, true},
        {0x660, "Intel Celeron(TM) processor, model 6"},
        {0x683, "Intel Pentium(R) III Coppermine processor", 2},
        // Family and model only: extended family and model bits are not consulted.
        {0x0FF00683, "Intel Pentium(R) III Coppermine processor"},
        // Cache rule: no L2 wins wherever 0x40 is, apart from the count byte of EAX.
        {0x672, "Intel Celeron(TM) processor, model 5", 0, false, {0x03020101, 0x40, 0, 0}},
        {0x672, "Intel Celeron(TM) processor, model 5", 0, false, {0x03020101, 0, 0x400000, 0}},
        {0x672, "Intel Celeron(TM) processor, model 5", 0, false, {0x03020101, 0, 0, 0x40000000}},
        {0x672, "Intel Celeron(TM) processor, model 5", 0, false, {0x40020101, 0, 0, 0}},
        {0x652, "Intel Celeron(TM) processor, model 5", 0, false, {0x03020101, 0, 0, 0x0C454040}},
        {0x652, "Intel Pentium(R) II Xeon(TM) processor", 0, false, {0x03020101, 0, 0, 0x0C040844}},
        {0x672, "Intel Pentium(R) III Xeon(TM) processor", 0, false, {0x45020101, 0, 0, 0}},
        {0x652, "Intel Pentium(R) II processor, model 5", 0, false, {0x03020101, 0, 0, 0}},
        {0x672, "Intel Pentium(R) III processor", 0, false, {0x03020101, 0, 0, 0}},
        // A leaf 2 needing two executions reads as zeros: no descriptor counts.
        {0x652, "Intel Pentium(R) II processor, model 5", 0, false, {0x03020102, 0, 0, 0x40}},
        // Brand-index rule.
        {0x6B1, "Genuine Intel Pentium(R) III Xeon(TM) processor", 3},
        {0x6B1, "Unknown Genuine Intel processor", 0},
        {0x6B1, "Unknown Genuine Intel processor with MMX", 4, true},
        {0x601, "Genuine Intel Celeron(TM) processor", 1},
        {0x621, "Genuine Intel Pentium(R) III processor", 2},
        {0x641, "Genuine Intel Pentium(R) III processor", 0x102},
        {0x691, "Genuine Intel Pentium(R) 4 processor", 8},
        {0x6F1, "Unknown Genuine Intel processor", 0x16},
        // Families without a table keep the name and still take the suffix.
        {0xF24, " with MMX", 8, true},
        {0x700, "", 0, false},
        {0x300, " with MMX", 0, true},
    };
    for (const auto& expected : cases) {
        EXPECT_EQ(NameOf(expected), expected.name) << std::hex << expected.signature;
    }
}

// The table is used while the highest extended leaf is below 0x80000004, the last of the three
// brand leaves. At 0x80000003 the name comes from the table with its MMX suffix; one higher, the
// old name stays empty and the brand string is used as it is, inner spaces included.
TEST(IntelNamingTest, BrandStringGateSkipsTableAndSuffix) {
    const struct {
        std::uint32_t extendedMax;
        std::string oldName;
        std::string name;
    } cases[] = {
        {0x80000003, "Unknown Genuine Intel processor with MMX",
         "Unknown Genuine Intel processor with MMX"},
        {0x80000004, "", "Intel(R) Pentium(R) III CPU family      1266MHz"},
    };
    for (const auto& expected : cases) {
        fakes::FakeProcessor processor;
        processor.leaves = Dump("GenuineIntel00006B1_P3_Tualatin.txt");
        // The same dump serves both cases, so this limit is the only difference between them.
        processor.leaves[0x80000000].eax = expected.extendedMax;
        fakes::FakeScheduler scheduler;
        const CCpuInfo info(processor, scheduler, false, true);
        EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), expected.name);
        EXPECT_THAT(info.GetReport(),
                    ::testing::HasSubstr("CPU Old Intel name: " + expected.oldName + "\n"));
    }
}

TEST(IntelNamingTest, TableNamesAreRebuiltOnEveryRun) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000673_P3_Katmai.txt");
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, false, false);

    // With construction this makes three runs. The suffix still appears once, because the table
    // assigns a fresh name before the suffix is added.
    info.QueryProcessorCount();
    info.QueryProcessorCount();

    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), "Intel Pentium(R) III processor with MMX");
}

// A family without a table keeps whatever name it had, so each run adds the suffix again.
TEST(IntelNamingTest, SuffixOfAFamilyWithoutATableGrowsWithEveryRun) {
    fakes::FakeProcessor processor;
    processor.leaves = {{0, VendorLeaf(2, "GenuineIntel")}, {1, {0xF24, 8, 0, kMmxFlag}}};
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, false, false);
    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), " with MMX");

    info.QueryProcessorCount();
    info.QueryProcessorCount();

    // Construction was the first run, so two more make three suffixes.
    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), " with MMX with MMX with MMX");
}

TEST(IntelNamingTest, OtherVendorsAreNotNamed) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("AuthenticAMD0000562_K6.txt");
    fakes::FakeScheduler scheduler;
    const CCpuInfo info(processor, scheduler, false, true);
    // Even the label is missing, unlike the brand-string case, where the line is written with an
    // empty name: for other vendors the naming step isn't run at all.
    EXPECT_THAT(info.GetReport(), ::testing::Not(::testing::HasSubstr("CPU Old Intel name: ")));
}

}  // namespace
}  // namespace tarnweld
