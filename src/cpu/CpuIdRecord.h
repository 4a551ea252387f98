#pragma once

#include <cstdint>
#include <string>

#include "platform/Processor.h"

namespace tarnweld {

// The four register values of one CPUID leaf, as the processor hands them out.
using CpuidRegisters = platform::CpuidRegisters;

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

    void SetVendorString(std::string text);
    // Part of the record's interface; the program reads the vendor through its code.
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
