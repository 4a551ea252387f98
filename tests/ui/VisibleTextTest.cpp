#include "ui/VisibleText.h"

#include <gtest/gtest.h>

#include <clocale>
#include <cstdlib>
#include <string>

#include "ui/terminal/CellText.h"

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

class CellTextTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_NE(std::setlocale(LC_CTYPE, "C.UTF-8"), nullptr); }
    void TearDown() override { std::setlocale(LC_CTYPE, "C"); }
};

TEST_F(CellTextTest, TabsExpandToEightColumnStops) {
    struct Case {
        std::string text;
        int columns;
    };
    for (const Case& c : {Case{"", 0},
                          {"\t", 8},
                          {"a\tb", 9},
                          {"abcdefgh\t", 16},
                          {"abcdefg\t", 8},
                          {"\xE6\x97\xA5\xE6\x9C\xAC", 4}}) {
        EXPECT_EQ(ColumnsOf(c.text), c.columns) << c.text;
    }
    // Log columns line up whatever the length of the field before the tab.
    EXPECT_EQ(CellLine("12:00:00\thost\tsleep (7)", 0, 40), L"12:00:00        host    sleep (7)");
    EXPECT_EQ(CellLine("12:00:00\tlonghost\tsleep (8)", 0, 48),
              L"12:00:00        longhost        sleep (8)");
}

TEST_F(CellTextTest, LineIsCutToItsColumnsWithWideCharactersBlankedAtTheEdges) {
    struct Case {
        std::string text;
        int first;
        int columns;
        std::wstring cells;
    };
    const Case cases[] = {
        {"abcdef", 2, 3, L"cde"},
        {"abc", 0, 10, L"abc"},
        {"abc", 5, 3, L""},
        {"a\tb", 3, 3, L"   "},
        {"\xE6\x97\xA5\xE6\x9C\xAC", 1, 2, L"  "},  // both halves cut
        {"\xE6\x97\xA5\xE6\x9C\xAC", 0, 3, L"\u65E5 "},
        {"e\xCC\x81x", 0, 1, L"e\u0301"},  // a combining mark stays with its letter
        {"\xCD\xB8", 0, 2, L"\uFFFD"},     // unassigned: nothing to show
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CellLine(c.text, c.first, c.columns), c.cells) << c.text;
    }
}

}  // namespace
}  // namespace tarnweld::ui
