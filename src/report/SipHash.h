#pragma once

#include <array>
#include <cstdint>
#include <string_view>

namespace tarnweld::report {

// SipHash-2-4 of data under a 128-bit key, as the journal hashes the fields of a file whose
// header asks for keyed hashes (the key is the file's id).
std::uint64_t SipHash24(std::string_view data, const std::array<std::uint8_t, 16>& key);

}  // namespace tarnweld::report
