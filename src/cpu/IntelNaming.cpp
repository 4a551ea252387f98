/*
 * Picks a display name for an Intel processor from its CPUID signature when the extended leaves
 * stop short of the brand string. DetermineIntelName asks IntelTableName, which splits the
 * signature into family and model and answers with a fixed name, a table entry, the brand index
 * or, for two models, the cache descriptors. The signature and cache registers are read as
 * cpuRecord holds them, so they must be filled beforehand.
 */
#include "cpu/CpuInfo.h"

#include <array>

#include "cpu/CpuidLeaves.h"

namespace tarnweld {

namespace {

constexpr std::uint32_t kMmxFlag = 0x800000;
constexpr std::uint32_t kNoL2Descriptor = 0x40;
constexpr std::uint32_t kL2OneMegabyteDescriptor = 0x44;
constexpr std::uint32_t kL2TwoMegabyteDescriptor = 0x45;

// Indexed by the signature's four-bit model, so the 16 entries cover every possible value and the
// lookup needs no bounds check. Signature 0x480 has model 8 and gives the IntelDX4 name.
constexpr std::array<std::string_view, 16> kFamily4Names{
    "Intel486(TM) DX processor", "Intel486(TM) DX processor",
    "Intel486(TM) SX processor", "IntelDX2(TM) processor",
    "Intel486(TM) processor",    "IntelSX2(TM) processor",
    "Intel 486 processor",       "Writeback Enhanced IntelDX2(TM) processor",
    "IntelDX4(TM) processor",    "Intel 486 processor",
    "Intel 486 processor",       "Intel 486 processor",
    "Intel 486 processor",       "Intel 486 processor",
    "Intel 486 processor",       "Intel 486 processor",
};

constexpr std::string_view kCeleronModel5Name = "Intel Celeron(TM) processor, model 5";

struct BrandEntry {
    std::uint32_t index;
    std::string_view name;
};

constexpr std::array<BrandEntry, 4> kBrandNames{{
    {1, "Genuine Intel Celeron(TM) processor"},
    {2, "Genuine Intel Pentium(R) III processor"},
    {3, "Genuine Intel Pentium(R) III Xeon(TM) processor"},
    {8, "Genuine Intel Pentium(R) 4 processor"},
}};

// Searches rather than indexes, because the listed numbers jump from 3 to 8. An index that is not
// listed, 0 included, gets the generic name.
std::string_view BrandIndexName(std::uint32_t brandIndex) {
    for (const auto& entry : kBrandNames) {
        if (entry.index == brandIndex) {
            return entry.name;
        }
    }
    return "Unknown Genuine Intel processor";
}

}  // namespace

void CCpuInfo::DetermineIntelName() {
    // Processors with a brand string are named by it later in the pipeline.
    if (QueryExtendedMax() < kBrandStringLastLeaf) {
        // Without a value the family is not covered here, and processorName keeps what it held.
        if (const auto name = IntelTableName()) {
            cpuRecord.processorName = *name;
        }
        // Bit 23 of EDX. The suffix has to come after the table name, whose assignment would
        // overwrite it.
        if ((cpuRecord.signatureRegisters.edx & kMmxFlag) != 0) {
            cpuRecord.processorName = cpuRecord.GetProcessorName() + " with MMX";
        }
    }
    WriteReportLine("CPU Old Intel name: ", cpuRecord.GetProcessorName());
}

// Tests the register one byte at a time, from the top down. The flags are raised but never
// cleared, so the caller starts both at false and can gather several registers into one pair. A
// value of 0x00000044 raises largeL2Flag, unless skipLowByte ends the loop at shift 8.
void CCpuInfo::CheckCacheDescriptors(std::uint32_t value, bool& noL2Flag, bool& largeL2Flag,
                                     bool skipLowByte) {
    const int lowestShift = skipLowByte ? 8 : 0;
    for (int shift = 24; shift >= lowestShift; shift -= 8) {
        const std::uint32_t descriptor = (value >> shift) & 0xFFU;
        if (descriptor == kNoL2Descriptor) {
            noL2Flag = true;
        } else if (descriptor == kL2OneMegabyteDescriptor ||
                   descriptor == kL2TwoMegabyteDescriptor) {
            largeL2Flag = true;
        }
    }
}

// Signature 0x673 gives family 6 and model 7, which goes on to the cache rule. The views returned
// point at string literals, so they stay valid after the call.
std::optional<std::string_view> CCpuInfo::IntelTableName() {
    const std::uint32_t signature = cpuRecord.signatureRegisters.eax;
    const std::uint32_t family = (signature >> 8) & 0xFU;
    const std::uint32_t model = (signature >> 4) & 0xFU;
    switch (family) {
        case 4:
            return kFamily4Names[model];
        case 5:
            return "Intel Pentium(R) processor";
        case 6:
            break;
        default:
            return std::nullopt;
    }
    switch (model) {
        case 1:
            return "Intel Pentium(R) Pro processor";
        case 3:
            return "Intel Pentium(R) II processor, model 3";
        case 5:
        case 7:
            return IntelCacheRuleName(model);
        case 6:
            return "Intel Celeron(TM) processor, model 6";
        case 8:
            return "Intel Pentium(R) III Coppermine processor";
        default:
            return BrandIndexName(cpuRecord.signatureRegisters.ebx & 0xFFU);
    }
}

// Family 6, models 5 and 7: the second-level cache tells the lines apart. No L2 wins.
std::string_view CCpuInfo::IntelCacheRuleName(std::uint32_t model) {
    bool noL2 = false;
    bool largeL2 = false;
    const CpuidRegisters& cache = cpuRecord.cacheRegisters;
    // The low byte of EAX counts executions and is no descriptor.
    CheckCacheDescriptors(cache.eax, noL2, largeL2, true);
    CheckCacheDescriptors(cache.ebx, noL2, largeL2, false);
    CheckCacheDescriptors(cache.ecx, noL2, largeL2, false);
    CheckCacheDescriptors(cache.edx, noL2, largeL2, false);
    if (noL2) {
        return kCeleronModel5Name;
    }
    if (largeL2) {
        return model == 5 ? "Intel Pentium(R) II Xeon(TM) processor"
                          : "Intel Pentium(R) III Xeon(TM) processor";
    }
    return model == 5 ? "Intel Pentium(R) II processor, model 5" : "Intel Pentium(R) III processor";
}

}  // namespace tarnweld
