#include "report/SipHash.h"

#include <bit>
#include <cstring>

namespace tarnweld::report {
namespace {

// A whole word in one load where the machine's order is the hash's; the bytes one by one
// otherwise, and for the last few.
std::uint64_t Little64(const std::uint8_t* bytes, std::size_t count = 8) {
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, 8);
            return word;
        }
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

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
    const std::uint64_t k0 = Little64(key.data());
    const std::uint64_t k1 = Little64(key.data() + 8);
    State state{k0 ^ 0x736f6d6570736575ULL, k1 ^ 0x646f72616e646f6dULL, k0 ^ 0x6c7967656e657261ULL,
                k1 ^ 0x7465646279746573ULL};
    const auto* bytes = reinterpret_cast<const std::uint8_t*>(data.data());
    const std::size_t whole = data.size() / 8 * 8;
    for (std::size_t at = 0; at < whole; at += 8) {
        state.Compress(Little64(bytes + at));
    }
    state.Compress((std::uint64_t{data.size() & 0xFFU} << 56) |
                   Little64(bytes + whole, data.size() - whole));
    state.v2 ^= 0xFF;
    for (int round = 0; round < 4; ++round) {
        state.Round();
    }
    return state.v0 ^ state.v1 ^ state.v2 ^ state.v3;
}

}  // namespace tarnweld::report
