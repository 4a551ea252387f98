/*
 * Unpacks one compressed journal value with liblzma, lz4 or zstd. Decompress picks the routine,
 * and each of the three sizes out beforehand, lets the library write straight into it and stops
 * once most bytes are there, so the rest of a long value need not be stored. A false result may
 * leave out resized or half filled, so its content counts only after true.
 */
#include "report/JournalCompression.h"

#include <lz4.h>
#include <lzma.h>
#include <zstd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <memory>

namespace tarnweld::report {
namespace {

// The journal's xz is one stream of the xz format.
bool DecompressXz(std::string_view compressed, std::size_t most, std::string& out) {
    lzma_stream stream = LZMA_STREAM_INIT;
    // Enough for any preset the journal writes with, far below what a forged header may ask.
    constexpr std::uint64_t kMemoryLimit = 64ULL << 20;
    if (lzma_stream_decoder(&stream, kMemoryLimit, 0) != LZMA_OK) {
        return false;
    }
    // Used as a scope guard: the stream is a local, and lzma_end frees what the decoder holds on
    // each return below.
    const std::unique_ptr<lzma_stream, void (*)(lzma_stream*)> ending(&stream, lzma_end);
    out.resize(most);
    stream.next_in = reinterpret_cast<const std::uint8_t*>(compressed.data());
    stream.avail_in = compressed.size();
    stream.next_out = reinterpret_cast<std::uint8_t*>(out.data());
    stream.avail_out = most;
    lzma_ret result = LZMA_OK;
    // All the input is there from the start, hence LZMA_FINISH; if it breaks off early, lzma_code
    // comes to report an error instead of LZMA_OK and the loop ends.
    while (result == LZMA_OK && stream.avail_out > 0) {
        result = lzma_code(&stream, LZMA_FINISH);
    }
    out.resize(most - stream.avail_out);
    return result == LZMA_STREAM_END || (result == LZMA_OK && stream.avail_out == 0);
}

// The journal's lz4: the value's length in 64 bits, little-endian, then one lz4 block.
bool DecompressLz4(std::string_view compressed, std::size_t most, std::string& out) {
    std::uint64_t length = 0;
    if (compressed.size() < sizeof length + 1) {
        return false;
    }
    // Put together byte by byte, so the host's byte order does not matter: 10 02 in hex, then six
    // zeros, gives 0x210 = 528.
    for (std::size_t i = 0; i < sizeof length; ++i) {
        length |= std::uint64_t{static_cast<unsigned char>(compressed[i])} << (8 * i);
    }
    const std::string_view block = compressed.substr(sizeof length);
    const std::size_t wanted = static_cast<std::size_t>(std::min<std::uint64_t>(length, most));
    // lz4 blocks and their lengths are ints.
    if (block.size() > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE) ||
        wanted > static_cast<std::size_t>(LZ4_MAX_INPUT_SIZE) * 255ULL ||
        wanted > static_cast<std::size_t>(INT32_MAX)) {
        return false;
    }
    out.resize(wanted);
    const int made =
        LZ4_decompress_safe_partial(block.data(), out.data(), static_cast<int>(block.size()),
                                    static_cast<int>(wanted), static_cast<int>(wanted));
    // A block that yields less than its stated length, or than most if that is smaller, is
    // refused.
    if (made < 0 || static_cast<std::size_t>(made) != wanted) {
        return false;
    }
    return true;
}

bool DecompressZstd(std::string_view compressed, std::size_t most, std::string& out) {
    const std::unique_ptr<ZSTD_DStream, std::size_t (*)(ZSTD_DStream*)> stream(ZSTD_createDStream(),
                                                                               ZSTD_freeDStream);
    // A window beyond what the journal uses is refused rather than allocated.
    constexpr int kWindowLog = 27;
    if (!stream ||
        ZSTD_isError(ZSTD_DCtx_setParameter(stream.get(), ZSTD_d_windowLogMax, kWindowLog))) {
        return false;
    }
    out.resize(most);
    ZSTD_inBuffer in{compressed.data(), compressed.size(), 0};
    ZSTD_outBuffer made{out.data(), most, 0};
    // Zero will mean a finished frame, so it starts at another value.
    std::size_t left = 1;
    while (made.pos < most && left != 0) {
        // Both positions only grow, so an unchanged sum means that the input ran out within a
        // frame; without this test the loop would not end.
        const std::size_t before = in.pos + made.pos;
        left = ZSTD_decompressStream(stream.get(), &made, &in);
        if (ZSTD_isError(left) || (left != 0 && in.pos + made.pos == before)) {
            return false;
        }
    }
    out.resize(made.pos);
    return true;
}

}  // namespace

bool Decompress(Compression compression, std::string_view compressed, std::size_t most,
                std::string& out) {
    switch (compression) {
        case Compression::Xz:
            return DecompressXz(compressed, most, out);
        case Compression::Lz4:
            return DecompressLz4(compressed, most, out);
        case Compression::Zstd:
            return DecompressZstd(compressed, most, out);
    }
    return false;
}

}  // namespace tarnweld::report
