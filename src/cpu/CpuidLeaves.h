#pragma once

#include <cstdint>

namespace tarnweld {

// The extended CPUID leaves the pipeline reads.
inline constexpr std::uint32_t kExtendedMaxLeaf = 0x80000000;
inline constexpr std::uint32_t kExtendedFeaturesLeaf = 0x80000001;
inline constexpr std::uint32_t kBrandStringFirstLeaf = 0x80000002;
inline constexpr std::uint32_t kBrandStringLastLeaf = 0x80000004;
inline constexpr std::uint32_t kL1CacheLeaf = 0x80000005;
inline constexpr std::uint32_t kL2CacheLeaf = 0x80000006;

}  // namespace tarnweld
