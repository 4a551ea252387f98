/*
 * These tests pin how untrusted text is made printable: control characters and invisible or
 * reordering ones become escapes, and malformed bytes become replacement characters. A table fixes
 * single cases, then a sweep over byte pairs checks the result with a UTF-8 test written here,
 * independent of the code under test.
 */
#include "ui/VisibleText.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>

namespace tarnweld::ui {
namespace {

// U+FFFD, the replacement character, in UTF-8. The table expects one for each bad byte, not one
// for each bad sequence.
const std::string kFffd = "\xEF\xBF\xBD";

TEST(VisibleTextTest, ControlsBecomeEscapesAndBadBytesReplacements) {
    struct Case {
        std::string in;
        // Lets line feeds through, for text of several lines; a carriage return is escaped either
        // way.
        bool keepLineFeeds;
        std::string out;
    };
    // Some literals are split because a hex escape takes in all the hex digits that follow:
    // "\x9B31m" would be read as one oversized escape. The case with a NUL gives its length, as
    // the string would otherwise end there.
    const Case cases[] = {
        {"sleep.exe", false, "sleep.exe"},
        {"a\tb", false, "a\tb"},
        {"a\nb", true, "a\nb"},
        {"a\nb", false, "a\\x0ab"},
        {"a\rb", true, "a\\x0db"},
        {std::string("\0x", 2), false, "\\x00x"},
        {"\x1b[2J\x1b]0;owned\x07", true, "\\x1b[2J\\x1b]0;owned\\x07"},
        {"\x7f", false, "\\x7f"},
        {"\xC2\x9B"
         "31m",
         false, "\\u009b31m"},  // C1 CSI written as UTF-8
        {"\xC2\x85", false, "\\u0085"},
        {"pid\xE2\x80\xAE\xE2\x80\xA8", true, "pid\\u202e\\u2028"},  // reorders, breaks
        {"notepad\xE2\x80\x8B.exe\xC2\xAD\xEF\xBB\xBF", false,
         "notepad\\u200b.exe\\u00ad\\ufeff"},                              // show nothing
        {"\xE2\x80\x8C\xE2\x80\x8D", false, "\xE2\x80\x8C\xE2\x80\x8D"},   // joiners stay
        {"notepad\xF3\xA0\x81\x81.exe", false, "notepad\\U000e0041.exe"},  // a tag
        {"\x9B"
         "31m",
         false, kFffd + "31m"},  // C1 CSI as a raw byte
        {"caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xC2\xA0", false,
         "caf\xC3\xA9 \xE6\x97\xA5 \xF0\x9F\x98\x80 \xC2\xA0"},
        {"\xC0\xAF", false, kFffd + kFffd},                          // overlong
        {"\xED\xA0\x80", false, kFffd + kFffd + kFffd},              // surrogate
        {"\xF4\x90\x80\x80", false, kFffd + kFffd + kFffd + kFffd},  // past U+10FFFF
        {"\xE6\x97", false, kFffd + kFffd},                          // cut short
        {"\xE6\x97"
         "a",
         false, kFffd + kFffd + "a"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(VisibleText(c.in, c.keepLineFeeds), c.out) << c.in;
    }
}

// Well-formed UTF-8, by the rules of its own definition rather than a C library's locale,
// which not every system has.
bool IsUtf8(std::string_view text) {
    for (std::size_t i = 0; i < text.size();) {
        const auto lead = static_cast<unsigned char>(text[i]);
        // Leads from 0x80 to 0xC1 are refused: they are continuation bytes, or would start an
        // overlong two-byte form.
        const std::size_t length = lead < 0x80   ? 1
                                   : lead < 0xC2 ? 0
                                   : lead < 0xE0 ? 2
                                   : lead < 0xF0 ? 3
                                   : lead < 0xF5 ? 4
                                                 : 0;
        if (length == 0 || i + length > text.size()) {
            return false;
        }
        // Masks off the length bits of the lead: 0x1F, 0x0F or 0x07 for two, three or four bytes.
        // For E6 97 A5 the code grows from 0x6 to 0x197 to 0x65E5.
        char32_t code = length == 1 ? lead : lead & (0x7Fu >> length);
        for (std::size_t k = 1; k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + k]);
            if ((next & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (next & 0x3F);
        }
        // Indexed by length, the lowest code that needs that many bytes; anything below it is
        // overlong. The range test beside it refuses surrogates, such as ED A0 80, which decodes
        // to 0xD800.
        const char32_t smallest[] = {0, 0, 0x80, 0x800, 0x10000};
        if (code < smallest[length] || code > 0x10FFFF || (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += length;
    }
    return true;
}

// Whatever bytes come in, nothing a terminal would act on comes out.
TEST(VisibleTextTest, NoInputOfTwoBytesLetsAControlThrough) {
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            // The third byte is a continuation byte, so a pair can also become a whole three-byte
            // character, or its second byte can start a two-byte one.
            const std::string in{static_cast<char>(first), static_cast<char>(second), '\xBF'};
            const std::string out = VisibleText(in, false);
            ASSERT_TRUE(IsUtf8(out)) << in;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const auto byte = static_cast<unsigned char>(out[i]);
                // A line feed would fail here, as the call did not ask to keep them.
                ASSERT_TRUE(byte >= 0x20 || byte == '\t') << first << " " << second;
                ASSERT_NE(byte, 0x7F);
                // C2 followed by 80 to 9F is U+0080 to U+009F, the C1 controls. The output has
                // already passed as UTF-8, so a C2 can only be a lead byte.
                const bool c1 = byte == 0xC2 && i + 1 < out.size() &&
                                static_cast<unsigned char>(out[i + 1]) < 0xA0;
                ASSERT_FALSE(c1) << first << " " << second;
            }
        }
    }
}

}  // namespace
}  // namespace tarnweld::ui
