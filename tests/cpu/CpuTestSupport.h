#pragma once

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string_view>

#include "cpu/CpuIdRecord.h"
#include "fakes/FakeProcessor.h"

namespace tarnweld::testing {

// A register dump of a real processor, from tests/cpu/data.
inline fakes::CpuidTable Dump(std::string_view fileName) {
    return fakes::LoadCpuidDump(std::filesystem::path(TARNWELD_CPUID_DUMPS) / fileName);
}

// Four characters as CPUID holds them in a register, the first in the lowest byte.
inline std::uint32_t RegisterText(std::string_view four) {
    std::uint32_t value = 0;
    for (int index = 3; index >= 0; --index) {
        value = value << 8 | static_cast<unsigned char>(four[static_cast<std::size_t>(index)]);
    }
    return value;
}

// Leaf 0 of a processor with this highest standard leaf and twelve-character vendor text.
inline platform::CpuidRegisters VendorLeaf(std::uint32_t highestLeaf, std::string_view vendor) {
    return {highestLeaf, RegisterText(vendor.substr(0, 4)), RegisterText(vendor.substr(8, 4)),
            RegisterText(vendor.substr(4, 4))};
}

inline constexpr std::uint32_t kMmxFlag = 0x800000;

}  // namespace tarnweld::testing
