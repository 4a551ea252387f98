#include "ui/VisibleText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

namespace tarnweld::ui {
namespace {

const std::string kFffd = "\xEF\xBF\xBD";

TEST(VisibleTextTest, ControlsBecomeEscapesAndBadBytesReplacements) {
    struct Case {
        std::string in;
        bool keepLineFeeds;
        std::string out;
    };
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

// Whatever bytes come in, nothing a terminal would act on comes out.
TEST(VisibleTextTest, NoInputOfTwoBytesLetsAControlThrough) {
    ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr);
    for (int first = 0; first < 256; ++first) {
        for (int second = 0; second < 256; ++second) {
            const std::string in{static_cast<char>(first), static_cast<char>(second), '\xBF'};
            const std::string out = VisibleText(in, false);
            ASSERT_NE(std::mbstowcs(nullptr, out.c_str(), 0), static_cast<std::size_t>(-1)) << in;
            for (std::size_t i = 0; i < out.size(); ++i) {
                const auto byte = static_cast<unsigned char>(out[i]);
                ASSERT_TRUE(byte >= 0x20 || byte == '\t') << first << " " << second;
                ASSERT_NE(byte, 0x7F);
                const bool c1 = byte == 0xC2 && i + 1 < out.size() &&
                                static_cast<unsigned char>(out[i + 1]) < 0xA0;
                ASSERT_FALSE(c1) << first << " " << second;
            }
        }
    }
}

}  // namespace
}  // namespace tarnweld::ui
