/*
 * Decodes single UTF-8 sequences and sorts code points into kinds. DecodeUtf8 takes the length,
 * the top bits and the smallest allowed value from the first byte, adds the following bytes, and
 * checks the finished value last. The three predicates work on a decoded code point, not on raw
 * bytes.
 */
#include "text/Utf8.h"

#include <algorithm>
#include <cstdint>

#include "text/DefaultIgnorableTable.h"

namespace tarnweld::text {

// After a result of 0, codePoint may be untouched or hold a partial value, so callers must test
// the length first.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint) {
    if (text.empty()) {
        return 0;
    }
    const auto byte = [&](std::size_t i) { return static_cast<std::uint8_t>(text[i]); };
    const std::uint8_t lead = byte(0);
    std::size_t length = 0;
    // The smallest value that needs this length. E0 80 AF decodes to 0x2F, which is below 0x800,
    // and is refused as overlong.
    char32_t minimum = 0;
    if (lead < 0x80) {
        codePoint = lead;
        return 1;
    } else if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2;
        codePoint = lead & 0x1F;
        minimum = 0x80;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3;
        codePoint = lead & 0x0F;
        minimum = 0x800;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4;
        codePoint = lead & 0x07;
        minimum = 0x10000;
    } else {
        return 0;
    }
    if (text.size() < length) {
        return 0;
    }
    for (std::size_t i = 1; i < length; ++i) {
        if ((byte(i) & 0xC0) != 0x80) {
            return 0;
        }
        // Each byte adds six bits: E2 82 AC goes from 0x2 to 0x82 to 0x20AC.
        codePoint = (codePoint << 6) | (byte(i) & 0x3F);
    }
    const bool surrogate = codePoint >= 0xD800 && codePoint <= 0xDFFF;
    // The first byte alone cannot settle the upper limit: F4 90 80 80 passes the checks above but
    // gives 0x110000.
    if (codePoint < minimum || surrogate || codePoint > 0x10FFFF) {
        return 0;
    }
    return length;
}

bool IsControl(char32_t codePoint) {
    return codePoint < 0x20 || (codePoint >= 0x7F && codePoint <= 0x9F);
}

bool IsLayoutControl(char32_t codePoint) {
    return codePoint == 0x061C || codePoint == 0x200E || codePoint == 0x200F ||
           (codePoint >= 0x2028 && codePoint <= 0x202E) ||
           (codePoint >= 0x2066 && codePoint <= 0x2069) ||
           (codePoint >= 0xFFF9 && codePoint <= 0xFFFB);
}

bool IsInvisible(char32_t codePoint) {
    constexpr char32_t kZeroWidthNonJoiner = 0x200C;
    constexpr char32_t kZeroWidthJoiner = 0x200D;
    // Leaving early below the first range also ensures that the search cannot return begin, so
    // std::prev is valid. The table must not be empty.
    if (codePoint < kDefaultIgnorableRanges.front().first || codePoint == kZeroWidthNonJoiner ||
        codePoint == kZeroWidthJoiner) {
        return false;
    }
    // The range before the first one that starts past codePoint is the only one that can hold it,
    // as the ranges are sorted and apart.
    const auto after = std::upper_bound(
        kDefaultIgnorableRanges.begin(), kDefaultIgnorableRanges.end(), codePoint,
        [](char32_t code, const CodePointRange& range) { return code < range.first; });
    return codePoint <= std::prev(after)->last;
}

}  // namespace tarnweld::text
