/*
 * Computes SipHash-2-4 over a byte string. SipHash24 fills State from the two halves of the key,
 * compresses the input in 8-byte blocks at two rounds each, runs four closing rounds and folds the
 * four words into one.
 */
#include "report/SipHash.h"

#include <bit>

#include "report/JournalFormat.h"

namespace tarnweld::report {
namespace {

struct State {
    std::uint64_t v0, v1, v2, v3;

    void Round() {
        v0 += v1;
        v1 = std::rotl(v1, 13) ^ v0;
        v0 = std::rotl(v0, 32);
        v2 += v3;
        v3 = std::rotl(v3, 16) ^ v2;
        v0 += v3;
        v3 = std::rotl(v3, 21) ^ v0;
        v2 += v1;
        v1 = std::rotl(v1, 17) ^ v2;
        v2 = std::rotl(v2, 32);
    }
    void Compress(std::uint64_t block) {
        v3 ^= block;
        Round();
        Round();
        v0 ^= block;
    }
};

}  // namespace

std::uint64_t SipHash24(std::string_view data, const std::array<std::uint8_t, 16>& key) {
    const std::uint64_t k0 = format::Little(key.data(), 8);
    const std::uint64_t k1 = format::Little(key.data() + 8, 8);
    State state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                k1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    // For 21 bytes whole is 16: two full blocks, with 5 bytes left over.
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.Compress(format::Little(bytes + at, 8));
    }
    // The length modulo 256 fills the top byte, above at most 7 leftover bytes. This block is
    // compressed even when none are left.
    state.Compress((std::uint64_t{data.size() & 0xFFU} << 56) |
                   format::Little(bytes + whole, data.size() - whole));
    state.v2 ^= 0xFF;
    for (int round = 0; round < 4; ++round) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace tarnweld::report
