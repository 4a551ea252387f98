#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

// The journal file format as the report's check and reader of journal files use it: the header's
// fields by offset, the objects' kinds and flags (all little-endian, objects aligned to 8 bytes).
namespace tarnweld::report::format {

inline constexpr std::string_view kSignature = "LPKSHHRH";
inline constexpr std::size_t kIncompatibleFlagsOffset = 12;
inline constexpr std::size_t kFileIdOffset = 24;
inline constexpr std::size_t kSeqnumIdOffset = 72;
inline constexpr std::size_t kHeaderSizeOffset = 88;
inline constexpr std::size_t kArenaSizeOffset = 96;
inline constexpr std::size_t kFieldTableOffset = 120;
inline constexpr std::size_t kFieldTableSizeOffset = 128;
inline constexpr std::size_t kTailObjectOffset = 136;
inline constexpr std::size_t kEntryCountOffset = 152;
inline constexpr std::size_t kTailSeqnumOffset = 160;

inline constexpr std::uint32_t kKeyedHash = 1U << 2;
inline constexpr std::uint32_t kCompact = 1U << 4;
inline constexpr std::uint32_t kKnownIncompatible = 0x1F;  // xz, lz4, keyed hash, zstd, compact

inline constexpr std::size_t kObjectHeaderBytes = 16;
inline constexpr std::uint8_t kCompressedXz = 1;
inline constexpr std::uint8_t kCompressedLz4 = 2;
inline constexpr std::uint8_t kCompressedZstd = 4;
inline constexpr std::uint8_t kCompressedObject = kCompressedXz | kCompressedLz4 | kCompressedZstd;

enum ObjectType : std::uint8_t {
    kData = 1,
    kField,
    kEntry,
    kDataHashTable,
    kFieldHashTable,
    kEntryArray,
    kTag
};

// Where an entry's items begin: after its seqnum, times, boot and xor hash.
inline constexpr std::uint64_t kEntryItems = 64;

inline std::uint64_t Little(const unsigned char* bytes, std::size_t count) {
    // The widths of offsets and sizes as whole words: a copy of a count known only when it runs
    // goes byte by byte, and reading the word back from it stalls.
    if constexpr (std::endian::native == std::endian::little) {
        if (count == 8) {
            std::uint64_t word = 0;
            std::memcpy(&word, bytes, 8);
            return word;
        }
        if (count == 4) {
            std::uint32_t word = 0;
            std::memcpy(&word, bytes, 4);
            return word;
        }
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < count; ++i) {
        value |= std::uint64_t{bytes[i]} << (8 * i);
    }
    return value;
}

}  // namespace tarnweld::report::format
