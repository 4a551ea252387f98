/*
 * Turns text into a key for comparison without regard to case. FoldCase consumes the input from
 * the front: ASCII bytes are folded directly, longer well-formed sequences go through DecodeFirst,
 * Folded and AppendUtf8, and a byte that begins no such sequence is copied as it is. Every round
 * removes at least one byte, so the loop ends on malformed input too.
 */
#include "text/CaseFold.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstdint>
#include <iterator>
#include <optional>

#include "text/CaseFoldTable.h"

namespace tarnweld::text {
namespace {

constexpr unsigned char kFirstNonAscii = 0x80;

// A well-formed UTF-8 sequence by its first byte: its length, and the range its second byte
// must lie in (narrower after some first bytes, which rules out overlong forms, surrogates and
// code points beyond U+10FFFF). Every later byte lies in 0x80 to 0xBF.
struct LeadByte {
    unsigned char first;
    unsigned char last;
    std::size_t length;
    unsigned char secondLow;
    unsigned char secondHigh;
};
// The ranges of first bytes do not overlap, so at most one row matches. Bytes 0x80 to 0xC1 and
// 0xF5 to 0xFF are in no row and can begin nothing.
constexpr std::array<LeadByte, 8> kLeadBytes = {{
    {0xC2, 0xDF, 2, 0x80, 0xBF},
    {0xE0, 0xE0, 3, 0xA0, 0xBF},
    {0xE1, 0xEC, 3, 0x80, 0xBF},
    {0xED, 0xED, 3, 0x80, 0x9F},
    {0xEE, 0xEF, 3, 0x80, 0xBF},
    {0xF0, 0xF0, 4, 0x90, 0xBF},
    {0xF1, 0xF3, 4, 0x80, 0xBF},
    {0xF4, 0xF4, 4, 0x80, 0x8F},
}};

struct CodePoint {
    char32_t value;
    std::size_t length;  // in bytes of UTF-8
};

char AsciiFolded(char c) {
    return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
}

// Where char is signed, a byte such as 0xC3 would be negative and pass for ASCII in the comparison
// with 0x80.
unsigned char ByteAt(std::string_view text, std::size_t index) {
    return static_cast<unsigned char>(text[index]);
}

// The code point that text starts with, if it starts with a well-formed sequence.
std::optional<CodePoint> DecodeFirst(std::string_view text) {
    // The text must not be empty; FoldCase calls this only after seeing a first byte of 0x80 or
    // more.
    const unsigned char lead = ByteAt(text, 0);
    const auto rule = std::find_if(kLeadBytes.begin(), kLeadBytes.end(), [lead](const LeadByte& r) {
        return lead >= r.first && lead <= r.last;
    });
    // The size check comes before the loop, which may then read every byte of the sequence without
    // a check of its own.
    if (rule == kLeadBytes.end() || text.size() < rule->length) {
        return std::nullopt;
    }
    // The shift leaves the payload bits of the first byte: 0x1F for length 2, 0x0F for 3, 0x07 for
    // 4. For C3 89 this gives 3, and the loop makes it (3 << 6) | 9 = 0xC9.
    char32_t value = lead & (0x7FU >> rule->length);
    for (std::size_t index = 1; index < rule->length; ++index) {
        const unsigned char next = ByteAt(text, index);
        const unsigned char low = index == 1 ? rule->secondLow : 0x80;
        const unsigned char high = index == 1 ? rule->secondHigh : 0xBF;
        if (next < low || next > high) {
            return std::nullopt;
        }
        value = (value << 6) | (next & 0x3FU);
    }
    return CodePoint{value, rule->length};
}

// Finds the last run that starts at or before value, which relies on the table being sorted by
// first. A run from 0x100 to 0x12E with stride 2 and offset 1 would take 0x102 to 0x103 and leave
// 0x101 alone.
char32_t Folded(char32_t value) {
    const auto after =
        std::upper_bound(kCaseFoldRuns.begin(), kCaseFoldRuns.end(), value,
                         [](char32_t code, const CaseFoldRun& run) { return code < run.first; });
    // No run starts at or before value, and std::prev of begin would be invalid.
    if (after == kCaseFoldRuns.begin()) {
        return value;
    }
    const CaseFoldRun& run = *std::prev(after);
    if (value > run.last || (value - run.first) % run.stride != 0) {
        return value;
    }
    return static_cast<char32_t>(static_cast<std::int64_t>(value) + run.offset);
}

void AppendUtf8(std::string& out, char32_t value) {
    const auto byte = [](char32_t bits) { return static_cast<char>(bits); };
    if (value < 0x80) {
        out += byte(value);
    } else if (value < 0x800) {
        out += byte(0xC0 | (value >> 6));
        out += byte(0x80 | (value & 0x3F));
    } else if (value < 0x10000) {
        out += byte(0xE0 | (value >> 12));
        out += byte(0x80 | ((value >> 6) & 0x3F));
        out += byte(0x80 | (value & 0x3F));
    } else {
        out += byte(0xF0 | (value >> 18));
        out += byte(0x80 | ((value >> 12) & 0x3F));
        out += byte(0x80 | ((value >> 6) & 0x3F));
        out += byte(0x80 | (value & 0x3F));
    }
}

}  // namespace

void FoldCase(std::string_view text, std::string& key) {
    // The text must not be a view of key itself, whose contents go here before the text is read.
    key.clear();
    while (!text.empty()) {
        std::size_t length = 1;
        if (ByteAt(text, 0) < kFirstNonAscii) {
            key += AsciiFolded(text[0]);
        } else if (const auto code = DecodeFirst(text)) {
            AppendUtf8(key, Folded(code->value));
            // Advances by the bytes read, not by those written, as folding can change the length:
            // the Kelvin sign U+212A takes three bytes and its folding "k" one.
            length = code->length;
        } else {
            // Only this byte is passed over, so in C3 41 the 0xC3 is kept and the 0x41 after it
            // still folds to "a".
            key += text[0];
        }
        text.remove_prefix(length);
    }
}

}  // namespace tarnweld::text
