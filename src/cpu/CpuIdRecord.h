#pragma once

#include <cstdint>
#include <string>

namespace tarnweld {

// The four register values of one CPUID leaf.
struct CpuidRegisters {
    std::uint32_t eax = 0;
    std::uint32_t ebx = 0;
    std::uint32_t ecx = 0;
    std::uint32_t edx = 0;

    friend bool operator==(const CpuidRegisters&, const CpuidRegisters&) = default;
};

enum CpuVendorCode {
    VendorUnknown = 0,
    VendorIntel = 1,
    VendorAmd = 2,
    VendorCyrix = 3,
    VendorCentaur = 4,
};

// Everything CPUID reported; the queries of CCpuInfo write the public fields directly.
class CCpuIdRecord {
public:
    CCpuIdRecord();
    CCpuIdRecord(const CCpuIdRecord& other) = default;
    CCpuIdRecord& operator=(const CCpuIdRecord& other);
    ~CCpuIdRecord() = default;

    void SetVendorString(std::string text);
    std::string GetVendorString() const;
    std::string GetProcessorName() const;
    // A CpuVendorCode: the first vendor text equal to vendorString byte for byte, else 0.
    int GetVendorCode() const;

    bool cpuidAvailable = false;
    std::uint32_t extendedFeatures = 0;
    std::string processorName;
    CpuidRegisters signatureRegisters;
    CpuidRegisters cacheRegisters;
    CpuidRegisters l2CacheRegisters;

private:
    std::string vendorString;
};

}  // namespace tarnweld
