#include "text/CaseFold.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <string_view>

namespace tarnweld::text {
namespace {

std::string Key(std::string_view text) {
    std::string key = "left over from before";
    FoldCase(text, key);
    return key;
}

struct Pair {
    std::string_view a;
    std::string_view b;
};

TEST(FoldCase, NamesThatDifferOnlyInLetterCaseShareAKey) {
    const Pair pairs[] = {
        {"FireFox", "firefox"},
        {"ÉCLAIR", "éclair"},
        {"ÜNÏCÖDÉ-Tool", "ünïcödé-tool"},
        {"ΣΟΦΊΑ", "σοφία"},
        {"ΟΔΟΣ", "οδος"},  // final sigma
        {"ПРИВЕТ", "привет"},
        {"STRAẞE", "straße"},  // capital sharp s, a simple folding of its own
        {"ẞ", "ß"},
        {"ſ", "S"},       // long s
        {"ς", "Σ"},       // final sigma, alone
        {"\u212A", "k"},  // Kelvin sign: three bytes fold to one
        {"\u212A", "K"},
        {"Ⱥ", "ⱥ"},    // two bytes fold to three
        {"𐐀𐐁", "𐐨𐐩"},  // four-byte sequences
        {"ꭰ", "Ꭰ"},  // Cherokee folds to the capital letters
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(Key(pair.a), Key(pair.b)) << pair.a << " / " << pair.b;
    }
    EXPECT_EQ(Key("ÉCLAIR"), "éclair");
    EXPECT_EQ(Key("\u212A-Tool"), "k-tool");
}

// Simple folding maps one letter to one: no expansions, no language rules, no normalisation.
TEST(FoldCase, NamesThatAreNotTheSameLettersKeepApart) {
    const Pair pairs[] = {
        {"straße", "strasse"},      {"İ", "i"}, {"ı", "i"}, {"é", "e\u0301"}, {"éclair", "eclair"},
        {"firefox", "firefox-bin"}, {"", " "},
    };
    for (const Pair& pair : pairs) {
        EXPECT_NE(Key(pair.a), Key(pair.b)) << pair.a << " / " << pair.b;
    }
}

// Overlong forms, surrogates, code points past U+10FFFF, cut and stray bytes and Latin-1 text
// are not decoded: each such byte is its own key, and the ASCII letters around it still fold.
TEST(FoldCase, BytesThatAreNotPartOfValidUtf8StayAsTheyAre) {
    const Pair cases[] = {
        {"\23332mGREEN", "\23332mgreen"},  // \233 is 0x9B, a lone byte
        {"\311CLAIR", "\311clair"},        // ÉCLAIR in Latin-1
        {"\xC1\x81", "\xC1\x81"},
        {"\xE0\x80\x81", "\xE0\x80\x81"},
        {"\xED\xA0\x80X", "\xED\xA0\x80x"},
        {"\xF4\x90\x80\x80", "\xF4\x90\x80\x80"},
        {"\xF5\x80\x80\x80", "\xF5\x80\x80\x80"},
        {"A\xC3", "a\xC3"},
        {"\xC3\xC3\x89", "\xC3\xC3\xA9"},
        {"\xE2\x82", "\xE2\x82"},
        {"\x80\xBF\xFE\xFF", "\x80\xBF\xFE\xFF"},
    };
    for (const Pair& c : cases) {
        EXPECT_EQ(Key(c.a), c.b) << c.a;
    }
    EXPECT_NE(Key("\311CLAIR"), Key("\351clair"));  // É and é in Latin-1
}

// The generated table against the file it was made from, over every code point.
TEST(FoldCase, FoldsEveryCodePointAsUnicodesSimpleCaseFoldingSays) {
    std::ifstream source("/usr/share/unicode/CaseFolding.txt");
    if (!source) {
        GTEST_SKIP() << "Unicode's CaseFolding.txt is not installed (Debian package unicode-data)";
    }
    std::map<char32_t, char32_t> folds;
    for (std::string line; std::getline(source, line);) {
        std::istringstream fields(line.substr(0, line.find('#')));
        std::string code, status, mapping;
        if (std::getline(fields, code, ';') && std::getline(fields, status, ';') &&
            std::getline(fields, mapping, ';') && (status == " C" || status == " S")) {
            folds[static_cast<char32_t>(std::stoul(code, nullptr, 16))] =
                static_cast<char32_t>(std::stoul(mapping, nullptr, 16));
        }
    }
    ASSERT_GT(folds.size(), 1000U);

    const auto utf8 = [](char32_t code) {
        std::string text;
        if (code < 0x80) {
            text += static_cast<char>(code);
        } else if (code < 0x800) {
            text += static_cast<char>(0xC0 | (code >> 6));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else if (code < 0x10000) {
            text += static_cast<char>(0xE0 | (code >> 12));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        } else {
            text += static_cast<char>(0xF0 | (code >> 18));
            text += static_cast<char>(0x80 | ((code >> 12) & 0x3F));
            text += static_cast<char>(0x80 | ((code >> 6) & 0x3F));
            text += static_cast<char>(0x80 | (code & 0x3F));
        }
        return text;
    };
    int wrong = 0;
    for (char32_t code = 0; code <= 0x10FFFF && wrong < 10; ++code) {
        if (code >= 0xD800 && code <= 0xDFFF) {
            continue;
        }
        const auto fold = folds.find(code);
        const char32_t expected = fold != folds.end() ? fold->second : code;
        if (Key(utf8(code)) != utf8(expected)) {
            ADD_FAILURE() << "U+" << std::hex << static_cast<std::uint32_t>(code);
            ++wrong;
        }
    }
}

}  // namespace
}  // namespace tarnweld::text
