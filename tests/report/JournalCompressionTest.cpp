/*
 * Checks that a compressed journal field can be read back whole or cut to a byte limit, and that
 * damaged input is refused. The compressed forms are made here with the xz, lz4 and zstd libraries
 * themselves, so the decompressor is held to their formats. Both tests run once for each of the
 * three.
 */
#include "report/JournalCompression.h"

#include <gtest/gtest.h>
#include <lz4.h>
#include <lzma.h>
#include <zstd.h>

#include <cstdint>
#include <string>

namespace tarnweld::report {
namespace {

// A field as the journal compresses it: xz's format, lz4's block after the length in 64 bits
// little-endian, zstd's frame.
std::string Compressed(Compression compression, const std::string& value) {
    std::string out;
    switch (compression) {
        case Compression::Xz: {
            out.resize(lzma_stream_buffer_bound(value.size()));
            std::size_t made = 0;
            EXPECT_EQ(lzma_easy_buffer_encode(
                          0, LZMA_CHECK_CRC64, nullptr,
                          reinterpret_cast<const std::uint8_t*>(value.data()), value.size(),
                          reinterpret_cast<std::uint8_t*>(out.data()), &made, out.size()),
                      LZMA_OK);
            out.resize(made);
            break;
        }
        case Compression::Lz4: {
            for (int i = 0; i < 8; ++i) {
                // Lowest byte first: a length of 5,000, 0x1388, is written as 0x88, 0x13 and six
                // zero bytes.
                out += static_cast<char>(static_cast<std::uint64_t>(value.size()) >> (8 * i));
            }
            std::string block(
                static_cast<std::size_t>(LZ4_compressBound(static_cast<int>(value.size()))), '\0');
            const int made =
                LZ4_compress_default(value.data(), block.data(), static_cast<int>(value.size()),
                                     static_cast<int>(block.size()));
            out += block.substr(0, static_cast<std::size_t>(made));
            break;
        }
        case Compression::Zstd: {
            out.resize(ZSTD_compressBound(value.size()));
            // The compression runs first, as the argument, into the full-sized buffer; its result
            // then trims the string to the bytes made.
            out.resize(ZSTD_compress(out.data(), out.size(), value.data(), value.size(), 3));
            break;
        }
    }
    return out;
}

std::string Value() {
    std::string value = "TARNWELD_PROGRAM=";
    for (int i = 0; value.size() < 5000; ++i) {
        // The numbers run 0, 919, 838 and so on, so the text has a repeating pattern to compress
        // without being one repeated piece.
        value += "name-" + std::to_string(i * 7919 % 1000) + ' ';
    }
    return value;
}

class JournalCompressionTest : public ::testing::TestWithParam<Compression> {};

TEST_P(JournalCompressionTest, ReadsWholeOrItsFirstBytes) {
    const std::string value = Value();
    const std::string compressed = Compressed(GetParam(), value);
    std::string out;
    // Limits above, equal to and below the value's length. The prefix up to the equals sign is 17
    // bytes, so a limit of 20 ends after "nam". The same string is reused, so each call must
    // replace its content.
    ASSERT_TRUE(Decompress(GetParam(), compressed, value.size() + 1, out));
    EXPECT_EQ(out, value);
    ASSERT_TRUE(Decompress(GetParam(), compressed, value.size(), out));
    EXPECT_EQ(out, value);
    ASSERT_TRUE(Decompress(GetParam(), compressed, 20, out));
    EXPECT_EQ(out, value.substr(0, 20));
}

TEST_P(JournalCompressionTest, RefusesWhatItDidNotMake) {
    const std::string value = Value();
    const std::string compressed = Compressed(GetParam(), value);
    std::string out;
    // Half the data, nothing, the right length of wrong bytes, and nine bytes, which for lz4 is
    // the length and a single byte of the block. The limit lies above the value's size, so a
    // correct beginning is not enough to succeed.
    for (const std::string& damaged :
         {compressed.substr(0, compressed.size() / 2), std::string(),
          std::string(compressed.size(), 'x'), compressed.substr(0, 9)}) {
        EXPECT_FALSE(Decompress(GetParam(), damaged, value.size() + 1, out))
            << damaged.size() << " bytes";
    }
}

INSTANTIATE_TEST_SUITE_P(EachWay, JournalCompressionTest,
                         ::testing::Values(Compression::Xz, Compression::Lz4, Compression::Zstd));

}  // namespace
}  // namespace tarnweld::report
