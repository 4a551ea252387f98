/*
 * Holds what CPUID reported and derives the vendor code from the stored text by a table search on
 * each call, so the code cannot fall out of step with the text.
 */
#include "cpu/CpuIdRecord.h"

#include <array>
#include <string_view>
#include <utility>

namespace tarnweld {

namespace {

struct VendorEntry {
    std::string_view text;
    CpuVendorCode code;
};

// Compared in this order.
constexpr std::array<VendorEntry, 4> kVendors{{
    {"GenuineIntel", VendorIntel},
    {"AuthenticAMD", VendorAmd},
    {"CyrixInstead", VendorCyrix},
    {"CentaurHauls", VendorCentaur},
}};

}  // namespace

CCpuIdRecord::CCpuIdRecord() {
    // Matches no table entry, so the code is VendorUnknown until a vendor text is set.
    SetVendorString("Unknown");
}

void CCpuIdRecord::SetVendorString(std::string text) {
    vendorString = std::move(text);
}

std::string CCpuIdRecord::GetVendorString() const {
    return vendorString;
}

std::string CCpuIdRecord::GetProcessorName() const {
    return processorName;
}

int CCpuIdRecord::GetVendorCode() const {
    for (const auto& vendor : kVendors) {
        if (vendorString == vendor.text) {
            return vendor.code;
        }
    }
    return VendorUnknown;
}

}  // namespace tarnweld
