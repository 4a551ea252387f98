#pragma once

#include <cstdio>
#include <cstdlib>

namespace tarnweld::fuzz {

// A property that must hold for every input: a violation is a finding, kept by the fuzzer as a
// crash input.
inline void Require(bool holds, const char* property) {
    if (!holds) {
        std::fprintf(stderr, "property violated: %s\n", property);
        std::abort();
    }
}

}  // namespace tarnweld::fuzz
