// Real processors through the whole pipeline: the dumps in data/ as they are, and a few more
// built from a dump and the register values that Intel's and AMD's CPUID documentation gives.
#include <gtest/gtest.h>

#include <cstdint>
#include <ostream>
#include <string>

#include "cpu/CpuInfo.h"
#include "cpu/CpuTestSupport.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"

namespace tarnweld {
namespace {

using testing::Dump;
using testing::VendorLeaf;

struct ProcessorCase {
    std::string label;
    fakes::CpuidTable leaves;
    std::string name;
    std::string vendor;
    int vendorCode;
    // The leaves whose registers end in cacheRegisters and l2CacheRegisters; 0 when they stay zero.
    std::uint32_t cacheLeaf;
    std::uint32_t l2CacheLeaf;
    // The fake clocks run at 1000 MHz.
    std::string speedText;
};

void PrintTo(const ProcessorCase& processorCase, std::ostream* out) {
    *out << processorCase.label;
}

fakes::CpuidTable With(fakes::CpuidTable leaves, const fakes::CpuidTable& changes) {
    for (const auto& [leaf, registers] : changes) {
        leaves[leaf] = registers;
    }
    return leaves;
}

fakes::CpuidTable Without(fakes::CpuidTable leaves, std::uint32_t first, std::uint32_t last) {
    leaves.erase(leaves.lower_bound(first), leaves.upper_bound(last));
    return leaves;
}

std::vector<ProcessorCase> Processors() {
    const auto deschutes = Dump("GenuineIntel0000651_P2_Descuthes.txt");
    const auto katmai = Dump("GenuineIntel0000673_P3_Katmai.txt");
    const auto northwood = Dump("GenuineIntel0000F24_P4_Northwood.txt");
    const std::string northwoodName = "              Intel(R) Pentium(R) 4 CPU 1.60GHz";
    const std::string intel = "GenuineIntel";
    const std::string amd = "AuthenticAMD";
    return {
        {"I486DX4", Dump("GenuineIntel0000480_486.txt"), "IntelDX4(TM) processor", intel, 1, 0, 0,
         "0"},
        {"PentiumMmx", Dump("GenuineIntel0000543_P55C.txt"), "Intel Pentium(R) processor with MMX",
         intel, 1, 0, 0, "1000 MHz"},
        {"PentiumIIModel3", Dump("GenuineIntel0000633_P2_Klamath.txt"),
         "Intel Pentium(R) II processor, model 3 with MMX", intel, 1, 2, 0, "1000 MHz"},
        {"PentiumIIModel5", deschutes, "Intel Pentium(R) II processor, model 5 with MMX", intel, 1,
         2, 0, "1000 MHz"},
        // Descriptor 0x44: a 1 MB second-level cache.
        {"PentiumIIXeon", With(deschutes, {{2, {0x03020101, 0, 0, 0x0C040844}}}),
         "Intel Pentium(R) II Xeon(TM) processor with MMX", intel, 1, 2, 0, "1000 MHz"},
        // Model 5 stepping 0 and descriptor 0x40: no second-level cache.
        {"CeleronModel5",
         With(deschutes, {{1, {0x650, 0, 0, 0x0183FBFF}}, {2, {0x03020101, 0, 0, 0x0C040840}}}),
         "Intel Celeron(TM) processor, model 5 with MMX", intel, 1, 2, 0, "1000 MHz"},
        {"CeleronModel6", Dump("GenuineIntel0000660_P2_Mendocino.txt"),
         "Intel Celeron(TM) processor, model 6 with MMX", intel, 1, 2, 0, "1000 MHz"},
        {"PentiumIIIModel7", katmai, "Intel Pentium(R) III processor with MMX", intel, 1, 2, 0,
         "1000 MHz"},
        {"PentiumIIIModel8", Dump("GenuineIntel0000683_P3_Coppermine.txt"),
         "Intel Pentium(R) III Coppermine processor with MMX", intel, 1, 2, 0, "1000 MHz"},
        // Descriptor 0x45: a 2 MB second-level cache.
        {"PentiumIIIXeon", With(katmai, {{2, {0x03020101, 0, 0, 0x0C040845}}}),
         "Intel Pentium(R) III Xeon(TM) processor with MMX", intel, 1, 2, 0, "1000 MHz"},
        {"PentiumIIIBrandString", Dump("GenuineIntel00006B1_P3_Tualatin.txt"),
         "Intel(R) Pentium(R) III CPU family      1266MHz", intel, 1, 2, 0, "1000 MHz"},
        {"Pentium4BrandString", northwood, northwoodName, intel, 1, 2, 0, "1000 MHz"},
        // Brand index 8 without a brand string: family 15 has no table, so only the suffix.
        {"Pentium4BrandIndexOnly",
         With(Without(northwood, 0x80000000, 0x80000004), {{1, {0xF12, 8, 0, 0x3FEBFBFF}}}),
         " with MMX", intel, 1, 2, 0, "1000 MHz"},
        // Later Pentium 4s: extended leaves up to 0x80000008, 0x80000005 reserved (zeros), and
        // 0x80000006 ECX for a 1 MB, 8-way second-level cache with 64-byte lines.
        {"Pentium4ExtendedLeaves",
         With(northwood, {{0x80000000, {0x80000008, 0, 0, 0}},
                          {0x80000005, {0, 0, 0, 0}},
                          {0x80000006, {0, 0, 0x04006040, 0}}}),
         northwoodName, intel, 1, 0x80000005, 0x80000006, "1000 MHz"},
        {"AmdL1CacheOnly", Dump("AuthenticAMD0000562_K6.txt"), "AMD-K6tm w/ multimedia extensions",
         amd, 2, 0x80000005, 0, "0"},
        {"AmdL1AndL2Cache", Dump("AuthenticAMD0000644_K7_Thunderbird.txt"),
         "AMD Athlon(tm) Processor", amd, 2, 0x80000005, 0x80000006, "1000 MHz"},
        // Am5x86: signature 0x4F4, floating-point unit only, no extended leaves.
        {"AmdNoExtendedLeaves",
         {{0, VendorLeaf(1, amd)}, {1, {0x4F4, 0, 0, 0x1}}},
         "",
         amd,
         2,
         0,
         0,
         "0"},
        {"Cyrix", Dump("CyrixInstead0000600_MII.txt"), "", "CyrixInstead", 3, 0, 0, "0"},
        {"Centaur", Dump("CentaurHauls0000541_WinChipC6.txt"), "", "CentaurHauls", 4, 0, 0, "0"},
        // The Rise mP6, a family-5 processor with MMX.
        {"UnknownVendor",
         {{0, VendorLeaf(1, "RiseRiseRise")}, {1, {0x502, 0, 0, 0x00808111}}},
         "",
         "RiseRiseRise",
         0,
         0,
         0,
         "0"},
    };
}

class ProcessorDumpTest : public ::testing::TestWithParam<ProcessorCase> {};

TEST_P(ProcessorDumpTest, NameVendorCachesAndSpeed) {
    const ProcessorCase& expected = GetParam();
    fakes::FakeProcessor processor;
    processor.leaves = expected.leaves;
    fakes::FakeScheduler scheduler;

    const CCpuInfo info(processor, scheduler, true, false);

    const CCpuIdRecord& record = info.GetCpuRecord();
    EXPECT_TRUE(record.cpuidAvailable);
    EXPECT_EQ(record.GetProcessorName(), expected.name);
    EXPECT_EQ(record.GetVendorString(), expected.vendor);
    EXPECT_EQ(record.GetVendorCode(), expected.vendorCode);
    const auto leafRegisters = [&](std::uint32_t leaf) {
        return leaf == 0 ? CpuidRegisters{} : expected.leaves.at(leaf);
    };
    EXPECT_EQ(record.cacheRegisters, leafRegisters(expected.cacheLeaf));
    EXPECT_EQ(record.l2CacheRegisters, leafRegisters(expected.l2CacheLeaf));
    EXPECT_EQ(record.signatureRegisters, expected.leaves.at(1));
    EXPECT_EQ(info.GetSpeedText(), expected.speedText);
}

INSTANTIATE_TEST_SUITE_P(Processors, ProcessorDumpTest, ::testing::ValuesIn(Processors()),
                         [](const auto& instance) { return instance.param.label; });

}  // namespace
}  // namespace tarnweld
