#include "text/EscapedText.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

#include "text/Utf8.h"

namespace tarnweld::text {
namespace {

TEST(EscapedTextTest, NamesCannotSplitLinesShiftColumnsSpoofOrCommandATerminal) {
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain name", "plain name"},
        {"caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8d", "caf\xc3\xa9 \xe2\x82\xac \xf0\x9f\x90\x8d"},
        {"tab\there", "tab\\x09here"},
        {"two\nlines", "two\\x0alines"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"del\x7f", "del\\x7f"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        // C1 controls, as UTF-8 and as the lone byte a Latin-1 terminal reads as CSI
        {"csi\xc2\x9b"
         "2J",
         "csi\\xc2\\x9b2J"},
        {"\x9b"
         "32mGREEN",
         "\\x9b32mGREEN"},
        // bytes that are not UTF-8: a cut sequence, an overlong form, a surrogate
        {"trailing lead \xc2", "trailing lead \\xc2"},
        {"over\xc0\xaflong", "over\\xc0\\xaflong"},
        {"\xed\xa0\x80", "\\xed\\xa0\\x80"},
        // controls that reorder or break text
        {"live\xe2\x80\xae", "live\\xe2\\x80\\xae"},
        {"a\xe2\x80\xa8z\xe2\x80\xa9", "a\\xe2\\x80\\xa8z\\xe2\\x80\\xa9"},
        {"\xe2\x80\x8e\xe2\x80\x8f", "\\xe2\\x80\\x8e\\xe2\\x80\\x8f"},
        {"\xd8\x9cz", "\\xd8\\x9cz"},
        {"\xe2\x81\xa6x\xe2\x81\xa9", "\\xe2\\x81\\xa6x\\xe2\\x81\\xa9"},
        // characters that show nothing: notepad\u200b.exe must not read as notepad.exe
        {"notepad\xe2\x80\x8b.exe", "notepad\\xe2\\x80\\x8b.exe"},
        {"\xe2\x81\xa0\xe2\x81\xa4", "\\xe2\\x81\\xa0\\xe2\\x81\\xa4"},
        {"\xef\xbb\xbf"
         "bom",
         "\\xef\\xbb\\xbfbom"},
        {"soft\xc2\xadhyphen", "soft\\xc2\\xadhyphen"},
        {"\xe1\xa0\x8e", "\\xe1\\xa0\\x8e"},
        // every other default-ignorable character: the tags, notepad\U000E0041.exe, ...
        {"notepad\xf3\xa0\x81\x81.exe", "notepad\\xf3\\xa0\\x81\\x81.exe"},
        {"\xf3\xa0\x80\x80\xf3\xa0\xbf\xbf", "\\xf3\\xa0\\x80\\x80\\xf3\\xa0\\xbf\\xbf"},
        {"a\xcd\x8f"
         "b",
         "a\\xcd\\x8fb"},                                                // U+034F
        {"\xe1\x85\x9f\xe1\x85\xa0", "\\xe1\\x85\\x9f\\xe1\\x85\\xa0"},  // U+115F, U+1160
        {"\xe3\x85\xa4\xef\xbe\xa0", "\\xe3\\x85\\xa4\\xef\\xbe\\xa0"},  // U+3164, U+FFA0
        {"\xe1\x9e\xb4\xe1\x9e\xb5", "\\xe1\\x9e\\xb4\\xe1\\x9e\\xb5"},  // U+17B4, U+17B5
        {"\xe1\xa0\x8b\xe1\xa0\x8d", "\\xe1\\xa0\\x8b\\xe1\\xa0\\x8d"},  // U+180B, U+180D
        {"\xe2\x81\xa5\xe2\x81\xaa\xe2\x81\xaf",
         "\\xe2\\x81\\xa5\\xe2\\x81\\xaa\\xe2\\x81\\xaf"},               // U+2065, U+206A, U+206F
        {"\xef\xbf\xb0\xef\xbf\xb8", "\\xef\\xbf\\xb0\\xef\\xbf\\xb8"},  // U+FFF0, U+FFF8
        {"\xf0\x9d\x85\xb3\xf0\x9d\x85\xba",
         "\\xf0\\x9d\\x85\\xb3\\xf0\\x9d\\x85\\xba"},  // U+1D173, U+1D17A
        // the interlinear annotation controls, which set text apart from the line
        {"a\xef\xbf\xb9"
         "b\xef\xbf\xba"
         "c\xef\xbf\xbb",
         "a\\xef\\xbf\\xb9b\\xef\\xbf\\xbac\\xef\\xbf\\xbb"},
        // the backslash, so that a name holding the text of an escape is not taken for one
        // holding what the escape stands for
        {"h1\\x0anl", "h1\\x5cx0anl"},
        {"C:\\Temp\\", "C:\\x5cTemp\\x5c"},
        // their neighbours stay, and so do the joiners that Persian, Indic scripts and emoji
        // need to write their words
        {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xb0", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xb0"},
        {"\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85",
         "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85"},
        {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",
         "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"},
        {"\xc2\xac\xc2\xae\xe2\x80\x8a\xef\xbb\xbe\xef\xbf\xbc",
         "\xc2\xac\xc2\xae\xe2\x80\x8a\xef\xbb\xbe\xef\xbf\xbc"},
        {"\xf3\xa1\x80\x80\xe3\x85\xa3", "\xf3\xa1\x80\x80\xe3\x85\xa3"},  // U+E1000, U+3163
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapedText(c.raw), c.shown) << c.shown;
    }
}

// The generated table against the file it was made from, over every code point.
TEST(EscapedTextTest, EscapesEveryDefaultIgnorableCharacterButTheJoiners) {
    std::ifstream source("/usr/share/unicode/DerivedCoreProperties.txt");
    if (!source) {
        GTEST_SKIP() << "Unicode's DerivedCoreProperties.txt is not installed (Debian package "
                        "unicode-data)";
    }
    std::set<char32_t> ignorable;
    for (std::string line; std::getline(source, line);) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string codes, property;
        if (std::getline(fields, codes, ';') && std::getline(fields, property) &&
            property.find("Default_Ignorable_Code_Point") != std::string::npos) {
            const auto dots = codes.find("..");
            const auto first =
                static_cast<char32_t>(std::stoul(codes.substr(0, dots), nullptr, 16));
            const auto last =
                dots == std::string::npos
                    ? first
                    : static_cast<char32_t>(std::stoul(codes.substr(dots + 2), nullptr, 16));
            for (char32_t code = first; code <= last; ++code) {
                ignorable.insert(code);
            }
        }
    }
    ASSERT_GT(ignorable.size(), 4000U);
    int wrong = 0;
    for (char32_t code = 0; code <= 0x10FFFF && wrong < 10; ++code) {
        const bool expected = ignorable.contains(code) && code != 0x200C && code != 0x200D;
        if (IsInvisible(code) != expected) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(code);
            ++wrong;
        }
    }
}

}  // namespace
}  // namespace tarnweld::text
