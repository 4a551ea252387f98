/*
 * Checks how CCpuInfo turns CPUID answers into a record, status texts and a report, with a fake
 * processor and scheduler in place of real hardware. A test fills the fake's leaves, from a dump
 * or by hand, and constructs CCpuInfo, which runs the queries at once; the two flags after the
 * scheduler turn on speed measurement and the report. The object keeps reading the same fake, so a
 * test can change it and call QueryProcessorCount for another run. Such a run neither clears
 * earlier results nor measures speed again. A NUL in the report marks where construction ended.
 */
#include "cpu/CpuInfo.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "cpu/CpuTestSupport.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"

namespace tarnweld {
namespace {

using testing::Dump;
using ::testing::ElementsAre;
using testing::VendorLeaf;

// Counts every execution of a leaf, repeats included, so a test can tell "never read" (0) from
// "read exactly once" (1).
std::size_t TimesExecuted(const fakes::FakeProcessor& processor, std::uint32_t leaf) {
    return static_cast<std::size_t>(
        std::count(processor.executedLeaves.begin(), processor.executedLeaves.end(), leaf));
}

// The count still comes through because it doesn't depend on CPUID. Measuring is requested here,
// yet the speed stays "0" and the scheduler history stays empty, so the priority is not touched
// when there is nothing to measure.
TEST(CpuInfoTest, WithoutCpuidNothingIsQueriedOrMeasured) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000543_P55C.txt");
    processor.idFlagToggles = false;
    processor.processorCount = 4;
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, true, true);

    EXPECT_TRUE(processor.executedLeaves.empty());
    EXPECT_FALSE(info.GetCpuRecord().cpuidAvailable);
    EXPECT_EQ(info.GetCpuRecord().GetVendorString(), "Unknown");
    EXPECT_EQ(info.GetCountText(), "4");
    EXPECT_EQ(info.GetSpeedText(), "0");
    EXPECT_TRUE(scheduler.history.empty());
    // The end mark is added as a char to a std::string, because a NUL inside a plain literal would
    // end the text when it is converted and the comparison would miss it.
    EXPECT_EQ(info.GetReport(), std::string("# CPUs detected: 4\n"
                                            "CPU knows CPUID: 0\n"
                                            "Final determined speed: 0\n") +
                                    '\0');
}

// The vendor kept is the record's starting "Unknown", not the "GenuineIntel" that leaf 0 holds
// here. A highest leaf of 0 ends the run before the vendor text is stored, although CPUID itself
// counts as available.
TEST(CpuInfoTest, HighestLeafZeroStopsAfterLeafZeroAndKeepsTheVendor) {
    fakes::FakeProcessor processor;
    processor.leaves = {{0, VendorLeaf(0, "GenuineIntel")}};
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, true, false);

    EXPECT_THAT(processor.executedLeaves, ElementsAre(0U));
    EXPECT_TRUE(info.GetCpuRecord().cpuidAvailable);
    EXPECT_EQ(info.GetCpuRecord().GetVendorString(), "Unknown");
    EXPECT_EQ(info.GetSpeedText(), "0");
}

TEST(CpuInfoTest, HighestLeafOneNeverReadsLeafTwo) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000651_P2_Descuthes.txt");
    // Lowers only the highest standard leaf. Leaf 2 is still in the table, so a count of 0 below
    // shows that the limit was respected and not that the data was absent.
    processor.leaves[0].eax = 1;
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, false, false);

    EXPECT_EQ(TimesExecuted(processor, 2), 0U);
    EXPECT_EQ(TimesExecuted(processor, 1), 1U);
    EXPECT_EQ(info.GetCpuRecord().cacheRegisters, CpuidRegisters{});
    // Signature 0x651 is family 6, model 5. With the cache registers at zero no descriptor marks a
    // missing or a large L2, so the plain Pentium II name is chosen.
    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(),
              "Intel Pentium(R) II processor, model 5 with MMX");
}

TEST(CpuInfoTest, LeafTwoNeedingMoreThanOneExecutionGivesZeros) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000633_P2_Klamath.txt");
    // The low byte of EAX says how often leaf 2 must be executed for a full answer. Here it is 2,
    // so the single answer is incomplete: the leaf is executed once and all four registers are
    // recorded as zeros.
    processor.leaves[2].eax = 0x03020102;
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, false, true);

    EXPECT_EQ(TimesExecuted(processor, 2), 1U);
    EXPECT_EQ(info.GetCpuRecord().cacheRegisters, CpuidRegisters{});
    EXPECT_THAT(info.GetReport(), ::testing::HasSubstr("Intel Cache Info EAX: 0\n"
                                                       "Intel Cache Info EBX: 0\n"
                                                       "Intel Cache Info ECX: 0\n"
                                                       "Intel Cache Info EDX: 0\n"));
}

TEST(CpuInfoTest, RegisterTextsEndAtANulOrAfterAllTheirBytes) {
    fakes::FakeProcessor processor;
    // The length 12 is needed to carry the NUL and the letters behind it into the string.
    // VendorLeaf places the first four letters in EBX and the next four, starting with the NUL, in
    // EDX, so the text must end after "Genu".
    processor.leaves = {{0, VendorLeaf(1, std::string("Genu\0neIntel", 12))},
                        {0x80000000, {0x80000004, 0, 0, 0}}};
    const std::uint32_t letters = testing::RegisterText("abcd");
    // Fills all three brand leaves without a single NUL: 3 leaves of 4 registers of 4 bytes give
    // 48 characters. The reader therefore has to stop by length, as no terminator will stop it.
    for (std::uint32_t leaf = 0x80000002; leaf <= 0x80000004; ++leaf) {
        processor.leaves[leaf] = {letters, letters, letters, letters};
    }
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, false, false);

    EXPECT_EQ(info.GetCpuRecord().GetVendorString(), "Genu");
    std::string brand;
    for (int word = 0; word < 12; ++word) {
        brand += "abcd";
    }
    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), brand);
}

TEST(CpuInfoTest, BrandStringEndsAtANulInItsMiddle) {
    fakes::FakeProcessor processor;
    processor.leaves = {{0, VendorLeaf(1, "AuthenticAMD")}, {0x80000000, {0x80000004, 0, 0, 0}}};
    const std::uint32_t letters = testing::RegisterText("abcd");
    // Builds a register whose third byte is NUL with a letter after it, so the test also catches a
    // reader that skips the NUL and carries on.
    const std::uint32_t cut = testing::RegisterText(std::string("ef\0g", 4));
    processor.leaves[0x80000002] = {letters, letters, letters, letters};
    // The cut sits in EBX of the second brand leaf. Before it come four registers of leaf
    // 0x80000002 and EAX of this one, 5 * 4 = 20 characters, and "ef" makes 22; everything after
    // that is dropped.
    processor.leaves[0x80000003] = {letters, cut, letters, letters};
    processor.leaves[0x80000004] = {letters, letters, letters, letters};
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, false, false);

    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), "abcdabcdabcdabcdabcdef");
}

TEST(CpuInfoTest, VendorStaysWhenALaterRunReadsAHighestLeafOfZero) {
    fakes::FakeProcessor processor;
    processor.leaves = {{0, VendorLeaf(1, "AuthenticAMD")}};
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, false, false);
    // Asserted rather than expected, since the rest of the test says nothing unless the first run
    // really stored a vendor to keep.
    ASSERT_EQ(info.GetCpuRecord().GetVendorString(), "AuthenticAMD");

    // Both the limit and the text change. If the second run stored the vendor before checking the
    // limit, the record would switch to "CyrixInstead" and the checks below would fail.
    processor.leaves[0] = VendorLeaf(0, "CyrixInstead");
    info.QueryProcessorCount();

    EXPECT_EQ(info.GetCpuRecord().GetVendorString(), "AuthenticAMD");
    EXPECT_EQ(info.GetCpuRecord().GetVendorCode(), VendorAmd);
}

TEST(CpuInfoTest, CacheLeavesReportTheirFourRegisters) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("AuthenticAMD0000644_K7_Thunderbird.txt");
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, false, true);

    // The expected numbers are taken from the loaded dump rather than written out. Leaf 0x80000005
    // holds the L1 data and 0x80000006 the L2 data, and the report lists L2 first because that
    // step runs first.
    const platform::CpuidRegisters l1 = processor.leaves.at(0x80000005);
    const platform::CpuidRegisters l2 = processor.leaves.at(0x80000006);
    EXPECT_THAT(info.GetReport(),
                ::testing::HasSubstr("L2 Cache Info EAX: " + std::to_string(l2.eax) +
                                     "\nL2 Cache Info EBX: " + std::to_string(l2.ebx) +
                                     "\nL2 Cache Info ECX: " + std::to_string(l2.ecx) +
                                     "\nL2 Cache Info EDX: " + std::to_string(l2.edx) +
                                     "\nL1 Cache Info EAX: " + std::to_string(l1.eax) +
                                     "\nL1 Cache Info EBX: " + std::to_string(l1.ebx) +
                                     "\nL1 Cache Info ECX: " + std::to_string(l1.ecx) +
                                     "\nL1 Cache Info EDX: " + std::to_string(l1.edx) + "\n"));
}

// Intel, highest standard leaf 2, highest extended leaf 0x80000004, report on.
TEST(CpuInfoTest, ConstructionReportHasEveryLineInOrder) {
    // Numbers in the report are decimal: signature 0xF24 appears as 3876 and highest extended leaf
    // 0x80000004 as 2147483652. That leaf limit is reported twice, since it is read once while the
    // Intel name is determined and once more by the pipeline. The old Intel name is empty because
    // a brand string is available.
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000F24_P4_Northwood.txt");
    processor.cyclesPerSecond = 1'600'000'000;
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, true, true);

    const std::string expected =
        "# CPUs detected: 1\n"
        "CPU knows CPUID: 1\n"
        "Highest CPUID is: 2\n"
        "Intel Cache Info EAX: 1717260289\n"
        "Intel Cache Info EBX: 0\n"
        "Intel Cache Info ECX: 0\n"
        "Intel Cache Info EDX: 8089664\n"
        "CPU Signature:   3876\n"
        "CPU Feature EBX: 67593\n"
        "CPU Feature ECX: 0\n"
        "CPU Features:    1072430079\n"
        "Largest extended CPU feature: 2147483652\n"
        "CPU Old Intel name: \n"
        "Largest extended CPU feature: 2147483652\n"
        "CPU name string:               Intel(R) Pentium(R) 4 CPU 1.60GHz\n"
        "CPU Extended features: 0\n"
        "CPU Speed from QueryPerformanceFrequency: 1600\n"
        "Final determined speed: 1600 MHz\n";
    // The end mark comes after the speed line, so construction closes the report only once
    // measuring is finished.
    EXPECT_EQ(info.GetReport(), expected + '\0');
}

TEST(CpuInfoTest, ReportOffWritesOnlyTheEndMark) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000F24_P4_Northwood.txt");
    fakes::FakeScheduler scheduler;

    // Speed is measured and a second run follows, so both would add lines if the report setting
    // were ignored. The end mark is still written once, by construction alone.
    CCpuInfo info(processor, scheduler, true, false);
    info.QueryProcessorCount();

    EXPECT_EQ(info.GetReport(), std::string(1, '\0'));
}

// Logs each step and carries it out, to show that every step goes through the object.
class StepLog : public CCpuInfo {
public:
    using CCpuInfo::CCpuInfo;

    // Each override logs before it forwards, so a step stands in the log ahead of the steps it
    // calls itself. Forwarding after the log keeps the real data flowing to later steps, which
    // depend on it.
    void QueryProcessorCount() override {
        steps.push_back("QueryProcessorCount");
        CCpuInfo::QueryProcessorCount();
    }
    bool HasCpuid() override {
        steps.push_back("HasCpuid");
        return CCpuInfo::HasCpuid();
    }
    void QueryCpuid() override {
        steps.push_back("QueryCpuid");
        CCpuInfo::QueryCpuid();
    }
    std::uint32_t QueryVendor() override {
        steps.push_back("QueryVendor");
        return CCpuInfo::QueryVendor();
    }
    void QuerySignature() override {
        steps.push_back("QuerySignature");
        CCpuInfo::QuerySignature();
    }
    void QueryIntelCache() override {
        steps.push_back("QueryIntelCache");
        CCpuInfo::QueryIntelCache();
    }
    void DetermineIntelName() override {
        steps.push_back("DetermineIntelName");
        CCpuInfo::DetermineIntelName();
    }
    std::uint32_t QueryExtendedMax() override {
        steps.push_back("QueryExtendedMax");
        return CCpuInfo::QueryExtendedMax();
    }
    void QueryExtendedFeatures() override {
        steps.push_back("QueryExtendedFeatures");
        CCpuInfo::QueryExtendedFeatures();
    }
    void QueryBrandString() override {
        steps.push_back("QueryBrandString");
        CCpuInfo::QueryBrandString();
    }
    // Replaced: this step keeps the leaf-2 values.
    void QueryL1Cache() override { steps.push_back("QueryL1Cache"); }
    void QueryL2Cache() override {
        steps.push_back("QueryL2Cache");
        CCpuInfo::QueryL2Cache();
    }

    // Filled only by calls made after construction. While the base constructor runs, virtual calls
    // reach CCpuInfo's own versions, so the constructor's run leaves no entries here.
    std::vector<std::string> steps;
};

TEST(CpuInfoTest, PipelineRunsEveryStepThroughTheObjectInOrder) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("GenuineIntel0000F24_P4_Northwood.txt");
    // Raises the highest extended leaf so that the cache steps are reached, and gives the L2 leaf
    // a recognisable ECX value to look for in the record.
    processor.leaves[0x80000000].eax = 0x80000008;
    processor.leaves[0x80000006] = {0, 0, 0x04006040, 0};
    fakes::FakeScheduler scheduler;
    StepLog info(processor, scheduler, false, false);

    info.QueryProcessorCount();

    // The list holds nested calls too: HasCpuid follows QueryCpuid, which calls it.
    // QueryExtendedMax appears twice in a row, first for DetermineIntelName and then for the
    // choice of extended steps. The list must match exactly, so an added, dropped or moved step
    // fails here.
    EXPECT_THAT(info.steps,
                ElementsAre("QueryProcessorCount", "QueryCpuid", "HasCpuid", "QueryVendor",
                            "QueryIntelCache", "QuerySignature", "DetermineIntelName",
                            "QueryExtendedMax", "QueryExtendedMax", "QueryL2Cache", "QueryL1Cache",
                            "QueryBrandString", "QueryExtendedFeatures"));
    EXPECT_EQ(info.GetCpuRecord().cacheRegisters, processor.leaves[2]);
    EXPECT_EQ(info.GetCpuRecord().l2CacheRegisters, CpuidRegisters({0, 0, 0x04006040, 0}));
}

TEST(CpuInfoTest, RefreshRereadsEverythingButTheSpeedAndClearsNothing) {
    fakes::FakeProcessor processor;
    processor.leaves = Dump("AuthenticAMD0000644_K7_Thunderbird.txt");
    fakes::FakeScheduler scheduler;
    CCpuInfo info(processor, scheduler, true, false);
    ASSERT_EQ(info.GetSpeedText(), "1000 MHz");
    EXPECT_EQ(info.GetCpuRecord().extendedFeatures, 0xC1C7F9FFU);

    processor.processorCount = 2;
    processor.leaves[0x80000006].ecx = 0x02008140;
    processor.cyclesPerSecond = 2'000'000'000;
    // All three changes to the fake are in place before this run. The count and L2 value follow
    // them, while the speed stays at 1000 MHz and the single 300 ms sleep shows that nothing was
    // measured again.
    info.QueryProcessorCount();
    EXPECT_EQ(info.GetCountText(), "2");
    EXPECT_EQ(info.GetCpuRecord().l2CacheRegisters.ecx, 0x02008140U);
    EXPECT_EQ(info.GetSpeedText(), "1000 MHz");
    EXPECT_THAT(processor.sleeps, ElementsAre(300U));

    // With CPUID now seeming absent, the run ends early and leaves the record as it was, including
    // cpuidAvailable, which is set but not reset.
    processor.idFlagToggles = false;
    info.QueryProcessorCount();
    EXPECT_TRUE(info.GetCpuRecord().cpuidAvailable);
    EXPECT_EQ(info.GetCpuRecord().GetProcessorName(), "AMD Athlon(tm) Processor");
}

TEST(CpuInfoTest, CopyFromTakesRecordTextsAndOnlyTheOthersConstructionReport) {
    fakes::FakeProcessor amdProcessor;
    amdProcessor.leaves = Dump("AuthenticAMD0000644_K7_Thunderbird.txt");
    amdProcessor.processorCount = 2;
    fakes::FakeScheduler scheduler;
    CCpuInfo source(amdProcessor, scheduler, true, true);
    // Taken before the second run on purpose: it ends with the end mark, and the source's report
    // grows beyond it on the next line.
    const std::string sourceConstruction = source.GetReport();
    source.QueryProcessorCount();  // lines after the end mark are not copied

    fakes::FakeProcessor intelProcessor;
    intelProcessor.leaves = Dump("GenuineIntel0000480_486.txt");
    CCpuInfo target(intelProcessor, scheduler, false, false);
    target.CopyFrom(source);

    EXPECT_EQ(target.GetCpuRecord().GetVendorString(), "AuthenticAMD");
    EXPECT_EQ(target.GetCpuRecord().GetProcessorName(), "AMD Athlon(tm) Processor");
    EXPECT_EQ(target.GetCpuRecord().l2CacheRegisters, source.GetCpuRecord().l2CacheRegisters);
    EXPECT_EQ(target.GetCountText(), "2");
    EXPECT_EQ(target.GetSpeedText(), "1000 MHz");
    // The target's own report was off and holds only its end mark. The copied lines are appended
    // after that mark, without the source's closing one, hence the size minus 1.
    EXPECT_EQ(target.GetReport(),
              std::string(1, '\0') + sourceConstruction.substr(0, sourceConstruction.size() - 1));

    // The report setting came along too.
    target.QueryProcessorCount();
    // The copy leaves the target attached to its own processor, so this run reports one CPU and
    // the 486 signature, 1152 = 0x480. The text ends with a line and no NUL, because later runs
    // write no end mark.
    EXPECT_THAT(target.GetReport(),
                ::testing::EndsWith("# CPUs detected: 1\n"
                                    "CPU knows CPUID: 1\n"
                                    "Highest CPUID is: 1\n"
                                    "CPU Signature:   1152\n"
                                    "CPU Feature EBX: 0\n"
                                    "CPU Feature ECX: 0\n"
                                    "CPU Features:    3\n"
                                    "Largest extended CPU feature: 1152\n"
                                    "CPU Old Intel name: IntelDX4(TM) processor\n"
                                    "Largest extended CPU feature: 1152\n"));
}

}  // namespace
}  // namespace tarnweld
