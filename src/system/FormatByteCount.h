#pragma once

#include <cstdint>
#include <string>

namespace tarnweld {

// A byte count as a short text with its unit, e.g. 1,234,567 with 2 decimals is "1.18 MB".
// The value is scaled by 1024 while it exceeds 1000; always in the classic locale.
std::string FormatByteCount(const std::int64_t& bytes, const int& decimals);

}  // namespace tarnweld
