#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnweld::report {

// How the journal compresses a field it stores (the flags of its data object).
enum class Compression { Xz, Lz4, Zstd };

// The first most bytes of what compressed holds, into out; false when it is not what that
// compression makes. A value longer than most is cut there (out.size() == most).
bool Decompress(Compression compression, std::string_view compressed, std::size_t most,
                std::string& out);

}  // namespace tarnweld::report
