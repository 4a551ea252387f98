/*
 * Collects the processor count and the CPUID data while the object is constructed, and keeps them
 * as display texts and in cpuRecord. QueryProcessorCount leads into QueryCpuid, which asks for the
 * highest basic and extended leaf first and runs only the queries those limits allow. Each query
 * stores its registers or text in cpuRecord and, when the report is on, also writes them there.
 * The speed measurement comes last because it decides from the vendor and signature already in the
 * record.
 */
#include "cpu/CpuInfo.h"

#include <locale>
#include <utility>

#include "cpu/CpuidLeaves.h"

namespace tarnweld {

namespace {

// CPUID hands out text as register bytes, lowest byte first.
void AppendRegisterText(std::string& text, std::uint32_t value) {
    // The value 0x756E6547 yields the bytes 47, 65, 6E, 75, which read "Genu".
    for (int shift = 0; shift < 32; shift += 8) {
        text.push_back(static_cast<char>((value >> shift) & 0xFFU));
    }
}

// The text is read as a C string: a NUL among its bytes ends it there.
std::string UpToNul(std::string text) {
    if (const auto nul = text.find('\0'); nul != std::string::npos) {
        text.resize(nul);
    }
    return text;
}

}  // namespace

CCpuInfo::CCpuInfo(platform::Processor& cpu, platform::Scheduler& priorities, bool measureSpeed,
                   bool withReport)
    : reportOn(withReport), processor(cpu), scheduler(priorities) {
    // Numbers in the report never take a user locale's grouping.
    report.imbue(std::locale::classic());
    // Stays "0" when measuring is turned off or MeasureSpeed finds the processor unsuitable.
    speedText = "0";
    // Must come before MeasureSpeed, which reads the vendor and family that this call stores in
    // cpuRecord.
    QueryProcessorCount();
    if (measureSpeed) {
        MeasureSpeed();
    }
    // Marks the end of the construction report for CopyFrom.
    report << '\0';
}

void CCpuInfo::QueryProcessorCount() {
    const std::uint32_t count = processor.ProcessorCount();
    countText = std::to_string(count);
    WriteReportLine("# CPUs detected: ", count);
    QueryCpuid();
}

void CCpuInfo::CopyFrom(const CCpuInfo& other) {
    cpuRecord = other.cpuRecord;
    speedText = other.speedText;
    countText = other.countText;
    reportOn = other.reportOn;
    const std::string otherReport = other.report.str();
    // c_str ends at the first NUL, so only the other object's construction report is copied, not
    // lines it wrote later. The text is added behind what this report already holds.
    report << otherReport.c_str();
}

bool CCpuInfo::HasCpuid() {
    const bool result = processor.IdFlagToggles();
    WriteReportLine("CPU knows CPUID: ", result ? 1 : 0);
    return result;
}

void CCpuInfo::QueryCpuid() {
    if (!HasCpuid()) {
        return;
    }
    cpuRecord.cpuidAvailable = true;
    const std::uint32_t highestLeaf = QueryVendor();
    // Leaf 0 is then the only basic leaf: the vendor stays "Unknown" and the extended leaves are
    // not asked for either.
    if (highestLeaf == 0) {
        return;
    }
    // Zero has already returned, so this means 2 or more, the range in which leaf 2 exists.
    if (highestLeaf != 1) {
        QueryIntelCache();
    }
    QuerySignature();
    // Runs while cacheRegisters still hold the leaf 2 values, because QueryL1Cache below
    // overwrites the same field. Likewise, a brand string read later replaces any processorName
    // set by then.
    if (cpuRecord.GetVendorCode() == VendorIntel) {
        DetermineIntelName();
    }
    const std::uint32_t highestExtendedLeaf = QueryExtendedMax();
    if (highestExtendedLeaf >= kL2CacheLeaf) {
        QueryL2Cache();
    }
    if (highestExtendedLeaf >= kL1CacheLeaf) {
        QueryL1Cache();
    }
    if (highestExtendedLeaf >= kBrandStringLastLeaf) {
        QueryBrandString();
    }
    if (highestExtendedLeaf >= kExtendedFeaturesLeaf) {
        QueryExtendedFeatures();
    }
}

std::uint32_t CCpuInfo::QueryVendor() {
    const CpuidRegisters leaf = Cpuid(0);
    if (leaf.eax != 0) {
        std::string vendor;
        // The vendor text lies in EBX, EDX, ECX order, not in register order: "Genu", "ineI",
        // "ntel". Swapping the last two would keep any vendor from matching the table.
        AppendRegisterText(vendor, leaf.ebx);
        AppendRegisterText(vendor, leaf.edx);
        AppendRegisterText(vendor, leaf.ecx);
        cpuRecord.SetVendorString(UpToNul(std::move(vendor)));
    }
    WriteReportLine("Highest CPUID is: ", leaf.eax);
    return leaf.eax;
}

void CCpuInfo::QuerySignature() {
    // The whole leaf is kept because the speed code later takes the processor family from its EAX.
    cpuRecord.signatureRegisters = Cpuid(1);
    const CpuidRegisters& signature = cpuRecord.signatureRegisters;
    WriteReportLine("CPU Signature:   ", signature.eax);
    WriteReportLine("CPU Feature EBX: ", signature.ebx);
    WriteReportLine("CPU Feature ECX: ", signature.ecx);
    WriteReportLine("CPU Features:    ", signature.edx);
}

// An EAX ending in 01 is stored as it is; one ending in 02 stores zeros in all four registers, and
// the report lines show those zeros.
void CCpuInfo::QueryIntelCache() {
    const CpuidRegisters leaf = Cpuid(2);
    // The low byte counts the executions needed; only a single one is taken.
    cpuRecord.cacheRegisters = (leaf.eax & 0xFFU) == 1 ? leaf : CpuidRegisters{};
    const CpuidRegisters& cache = cpuRecord.cacheRegisters;
    WriteRegisterLines("Intel Cache Info ", cache);
}

std::uint32_t CCpuInfo::QueryExtendedMax() {
    const std::uint32_t highest = Cpuid(kExtendedMaxLeaf).eax;
    WriteReportLine("Largest extended CPU feature: ", highest);
    return highest;
}

void CCpuInfo::QueryExtendedFeatures() {
    cpuRecord.extendedFeatures = Cpuid(kExtendedFeaturesLeaf).edx;
    WriteReportLine("CPU Extended features: ", cpuRecord.extendedFeatures);
}

void CCpuInfo::QueryBrandString() {
    // At most 48 characters; leading blanks of a right-aligned name stay.
    std::string brand;
    for (std::uint32_t leafNumber = kBrandStringFirstLeaf; leafNumber <= kBrandStringLastLeaf;
         ++leafNumber) {
        const CpuidRegisters leaf = Cpuid(leafNumber);
        AppendRegisterText(brand, leaf.eax);
        AppendRegisterText(brand, leaf.ebx);
        AppendRegisterText(brand, leaf.ecx);
        AppendRegisterText(brand, leaf.edx);
    }
    // If the first byte is NUL the name becomes empty, even if one was set earlier.
    cpuRecord.processorName = UpToNul(std::move(brand));
    WriteReportLine("CPU name string: ", cpuRecord.processorName);
}

void CCpuInfo::QueryL1Cache() {
    cpuRecord.cacheRegisters = Cpuid(kL1CacheLeaf);
    const CpuidRegisters& cache = cpuRecord.cacheRegisters;
    WriteRegisterLines("L1 Cache Info ", cache);
}

void CCpuInfo::QueryL2Cache() {
    cpuRecord.l2CacheRegisters = Cpuid(kL2CacheLeaf);
    const CpuidRegisters& cache = cpuRecord.l2CacheRegisters;
    WriteRegisterLines("L2 Cache Info ", cache);
}

// "<prefix>EAX: " and so on, one line a register.
void CCpuInfo::WriteRegisterLines(std::string_view prefix, const CpuidRegisters& registers) {
    const std::string label(prefix);
    WriteReportLine(label + "EAX: ", registers.eax);
    WriteReportLine(label + "EBX: ", registers.ebx);
    WriteReportLine(label + "ECX: ", registers.ecx);
    WriteReportLine(label + "EDX: ", registers.edx);
}

std::string CCpuInfo::GetCountText() const {
    return countText;
}

std::string CCpuInfo::GetSpeedText() const {
    return speedText;
}

CpuidRegisters CCpuInfo::Cpuid(std::uint32_t leaf) {
    return processor.Cpuid(leaf);
}

}  // namespace tarnweld
