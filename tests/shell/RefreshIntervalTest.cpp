/*
 * Checks how the refresh interval in milliseconds is taken from the first argument, and the
 * integer parser, whose results stop at the limits of int instead of overflowing.
 */
#include "shell/RefreshInterval.h"

#include <gtest/gtest.h>

#include <climits>

namespace tarnweld {
namespace {

TEST(RefreshInterval, FirstArgumentReadAsAtoiWithTwoSecondsAtLeast) {
    // Text that does not begin with a number gives 2000, just as the too small 1500 does. In "-
    // 3000" the space parts the sign from the digits, so it is no number either, while "
    // \t4000ms" skips the blanks and stops at the m.
    const struct {
        const char* argument;
        int interval;
    } cases[] = {
        {"3000", 3000},
        {"2001", 2001},
        {"2000", 2000},
        {"1500", 2000},
        {"0", 2000},
        {"-5", 2000},
        {"abc", 2000},
        {"", 2000},
        {"firefox", 2000},
        {"  \t4000ms", 4000},
        {"+2500", 2500},
        {"- 3000", 2000},
        {"2147483647", INT_MAX},
        {"2147483648", INT_MAX},
        {"99999999999999999999999999", INT_MAX},
        {"-99999999999999999999999999", 2000},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RefreshIntervalFrom({"tarnweld", c.argument, "sleep"}), c.interval)
            << '"' << c.argument << '"';
    }
}

TEST(RefreshInterval, NoArgumentGivesTwoSeconds) {
    EXPECT_EQ(RefreshIntervalFrom({"tarnweld"}), 2000);
    EXPECT_EQ(RefreshIntervalFrom({}), 2000);
}

TEST(ParseLeadingInteger, SaturatesAtBothEndsOfTheIntRange) {
    EXPECT_EQ(ParseLeadingInteger("-2147483648"), INT_MIN);
    EXPECT_EQ(ParseLeadingInteger("-2147483649"), INT_MIN);
    EXPECT_EQ(ParseLeadingInteger("2147483646"), 2147483646);
    EXPECT_EQ(ParseLeadingInteger(std::string(10000, '9')), INT_MAX);
}

}  // namespace
}  // namespace tarnweld
