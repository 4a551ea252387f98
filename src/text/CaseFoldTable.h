#pragma once

#include <cstdint>
#include <span>

namespace tarnweld::text {

// Code points first, first + stride, ... up to last, each folding to itself plus offset.
struct CaseFoldRun {
    char32_t first;
    char32_t last;
    std::int32_t offset;
    std::uint32_t stride;
};

// Unicode's simple case folding, sorted by first code point; code points in no run fold to
// themselves.
extern const std::span<const CaseFoldRun> kCaseFoldRuns;

}  // namespace tarnweld::text
