#include "shell/LogLine.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnweld {
namespace {

TEST(FormatDuration, HoursAreNotLimitedToTwoDigits) {
    const struct {
        std::uint32_t seconds;
        const char* text;
    } cases[] = {
        {0, "00:00:00"},
        {59, "00:00:59"},
        {60, "00:01:00"},
        {3599, "00:59:59"},
        {3600, "01:00:00"},
        {360000, "100:00:00"},
        {4294967295U, "1193046:28:15"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FormatDuration(c.seconds), c.text) << c.seconds;
    }
}

TEST(FormatLogLine, FiveTabSeparatedColumnsEndingInALineFeed) {
    EXPECT_EQ(FormatLogLine({7, 5, 3}, "HOST", "firefox", 1234, "00:00:00", "00:01:40"),
              "07:05:03\tHOST\tfirefox (1234)\t00:00:00\t00:01:40\n");
    EXPECT_EQ(FormatLogLine({23, 59, 59}, "", "a b", 4294967295U, "01:00:00", "00:00:00"),
              "23:59:59\t\ta b (4294967295)\t01:00:00\t00:00:00\n");
}

TEST(EscapeControlCharacters, NamesCannotSplitLinesShiftColumnsOrCommandATerminal) {
    const struct {
        std::string raw;
        std::string shown;
    } cases[] = {
        {"plain name", "plain name"},
        {"tab\there", "tab\\x09here"},
        {"two\nlines", "two\\x0alines"},
        {"\x1b[31mred\x1b[0m", "\\x1b[31mred\\x1b[0m"},
        {"del\x7f", "del\\x7f"},
        {std::string("nul\0in", 6), "nul\\x00in"},
        {"csi\xc2\x9b"
         "2J",
         "csi\\xc2\\x9b2J"},
        {"caf\xc3\xa9 \xe2\x82\xac", "caf\xc3\xa9 \xe2\x82\xac"},
        {"trailing lead \xc2", "trailing lead \xc2"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(EscapeControlCharacters(c.raw), c.shown) << c.shown;
    }
}

TEST(FormatLogLine, EscapesTheComputerAndProcessNamesOnly) {
    const std::string line =
        FormatLogLine({1, 2, 3}, "evil\nhost", "x\ty", 7, "00:00:00", "00:00:00");
    EXPECT_EQ(line, "01:02:03\tevil\\x0ahost\tx\\x09y (7)\t00:00:00\t00:00:00\n");
}

}  // namespace
}  // namespace tarnweld
