#include "text/EscapedText.h"

#include <gtest/gtest.h>

#include <string>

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
        // their neighbours stay, and so do the joiners that Persian, Indic scripts and emoji
        // need to write their words
        {"\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xaa", "\xe2\x80\x8d\xe2\x80\xaf\xe2\x81\xaa"},
        {"\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85",
         "\xd9\x85\xdb\x8c\xe2\x80\x8c\xd8\xae\xd9\x88\xd8\xa7\xd9\x87\xd9\x85"},
        {"\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb",
         "\xf0\x9f\x91\xa9\xe2\x80\x8d\xf0\x9f\x92\xbb"},
        {"\xc2\xac\xc2\xae\xe2\x80\x8a\xe2\x81\xa5\xef\xbb\xbe",
         "\xc2\xac\xc2\xae\xe2\x80\x8a\xe2\x81\xa5\xef\xbb\xbe"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapedText(c.raw), c.shown) << c.shown;
    }
}

}  // namespace
}  // namespace tarnweld::text
