/*
 * Checks the text of log lines and of the durations in them against full expected strings, so that
 * a change of padding, separator or escape shows up. A line is built from an hour, minute and
 * second, a computer, a process name with its pid, and two duration texts that are passed in
 * ready-made.
 */
#include "shell/LogLine.h"

#include <gtest/gtest.h>

#include <string>

namespace tarnweld {
namespace {

// The largest 32-bit count, 4294967295, is 1193046 hours with 1695 seconds left over, which gives
// 28 minutes and 15 seconds.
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

TEST(FormatLogLine, EscapesTheComputerAndProcessNamesOnly) {
    const std::string line =
        FormatLogLine({1, 2, 3}, "evil\nhost", "x\ty", 7, "00:00:00", "00:00:00");
    EXPECT_EQ(line, "01:02:03\tevil\\x0ahost\tx\\x09y (7)\t00:00:00\t00:00:00\n");
    // A right-to-left override would show this pid as 92331.
    EXPECT_EQ(FormatLogLine({1, 2, 3}, "host", "live\xe2\x80\xae", 13329, "00:00:00", "00:00:00"),
              "01:02:03\thost\tlive\\xe2\\x80\\xae (13329)\t00:00:00\t00:00:00\n");
    // A name that holds the text of an escape differs from one that holds what it stands for.
    EXPECT_NE(FormatLogLine({1, 2, 3}, "host", "h1\\x0anl", 8, "00:00:00", "00:00:00"),
              FormatLogLine({1, 2, 3}, "host", "h1\nnl", 8, "00:00:00", "00:00:00"));
    // The backslash is itself escaped, as \x5c, which keeps the two names above apart: without
    // that, both would read h1\x0anl.
    EXPECT_EQ(FormatLogLine({1, 2, 3}, "WS\\01", "h1\\x0anl", 8, "00:00:00", "00:00:00"),
              "01:02:03\tWS\\x5c01\th1\\x5cx0anl (8)\t00:00:00\t00:00:00\n");
}

}  // namespace
}  // namespace tarnweld
