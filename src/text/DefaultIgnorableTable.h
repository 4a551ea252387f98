#pragma once

#include <span>

namespace tarnweld::text {

// The code points first to last, both included.
struct CodePointRange {
    char32_t first;
    char32_t last;
};

// Unicode's Default_Ignorable_Code_Point: what a renderer shows as nothing when it cannot show
// it. Sorted, none touching the next.
extern const std::span<const CodePointRange> kDefaultIgnorableRanges;

}  // namespace tarnweld::text
