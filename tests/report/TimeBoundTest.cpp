/*
 * ParseTimeBound is given texts, a fixed present moment and a TimeZone, and its answer is compared
 * with seconds since 1970 or with nothing where the text must be refused. The same TimeZone class
 * is checked for day and month starts and for printed times. TimeZone(false) is UTC and
 * TimeZone(true) follows the TZ variable, so the local tests change that variable for the whole
 * process and put it back afterwards.
 */
#include <gtest/gtest.h>

#include <cstdlib>
#include <ctime>
#include <optional>
#include <string>

#include "report/TimeBound.h"

namespace tarnweld::report {
namespace {

// 2026-03-01 10:20:30 UTC.
constexpr Seconds kNow = 1772360430;
// Midnight of the same day, 37230 seconds before kNow.
constexpr Seconds kMarch1 = 1772323200;

struct BoundCase {
    const char* text;
    std::optional<Seconds> expected;
};

TEST(TimeBound, ReadsDatesAndTimesInUtc) {
    const TimeZone utc(false);
    // A bare number counts as seconds, so "90 ago" is kNow - 90, and a fraction of a second is
    // dropped. A weekday must match its date: 2026-03-01 is a Sunday, so "Mon" is refused. 2025
    // has no 29 February, while 2024 does.
    const BoundCase cases[] = {
        {"2026-03-01", kMarch1},
        {"2026-03-01 10:20", kMarch1 + 10 * 3600 + 20 * 60},
        {"2026-03-01T10:20:30", kNow},
        {"2026-03-01T10:20:30Z", kNow},
        {"today", kMarch1},
        {"yesterday", kMarch1 - 86400},
        {"2024-02-29", 1709164800},
        {"2025-02-29", std::nullopt},
        {"2026-13-01", std::nullopt},
        {"2026-03-01 24:00", std::nullopt},
        {"2026-03-01 10", std::nullopt},
        {"2026-3-1", std::nullopt},
        {"1969-12-31", std::nullopt},
        {"2026-03-01 10:20:30 ", std::nullopt},
        {"", std::nullopt},
        {"Today", std::nullopt},
        // As journalctl takes them.
        {"now", kNow},
        {"tomorrow", kMarch1 + 86400},
        {"-7d", kNow - 7 * 86400},
        {"1 hour ago", kNow - 3600},
        {"+1h 30min", kNow + 5400},
        {"1h30min ago", kNow - 5400},
        {"2 days left", kNow + 2 * 86400},
        {"90 ago", kNow - 90},
        {"-1.5h", kNow - 5400},
        {"15:48", kMarch1 + 15 * 3600 + 48 * 60},
        {"08:30:15", kMarch1 + 8 * 3600 + 30 * 60 + 15},
        {"08:30 UTC", kMarch1 + 8 * 3600 + 30 * 60},
        {"@1772360430", kNow},
        {"Sun 2026-03-01", kMarch1},
        {"sunday 2026-03-01 10:20:30", kNow},
        {"Mon 2026-03-01", std::nullopt},
        {"26-03-01", kMarch1},
        {"2026-03-01 10:20:30.75", kNow},
        {"2026-03-01 10:20:30.", std::nullopt},
        {"1 fortnight ago", std::nullopt},
        {"ago", std::nullopt},
        {"-", std::nullopt},
        {"+", std::nullopt},
        {"@", std::nullopt},
        {"@1h", std::nullopt},
        {"25:00", std::nullopt},
        {"1e9999d ago", std::nullopt},
        {"99999999999999999999 years ago", std::nullopt},
    };
    // A number past what a double holds is too long a span, not a failure of the reading.
    const std::string past = std::string(400, '9') + " days ago";
    // 400 nines are far above the largest double, about 1.8e308.
    EXPECT_EQ(ParseTimeBound(past, kNow, utc), std::nullopt);
    for (const BoundCase& c : cases) {
        EXPECT_EQ(ParseTimeBound(c.text, kNow, utc), c.expected) << c.text;
    }
}

class LocalZone : public ::testing::Test {
protected:
    LocalZone() {
        const char* const old = std::getenv("TZ");
        // Copied before setenv, which may invalidate the pointer getenv gave. An unset TZ is kept
        // apart from an empty one, as the two can mean different zones.
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        // Five hours behind UTC, with summer time from the second Sunday of March to the first of
        // November. Spelling out the rule leaves no need for installed zone files.
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
        // Makes the C library take up the changed variable; the destructor does the same after
        // restoring it.
        tzset();
    }
    ~LocalZone() override {
        if (saved) {
            setenv("TZ", saved->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

    std::optional<std::string> saved;
};

TEST_F(LocalZone, DaysAndTimesFollowTheZone) {
    const TimeZone local(true);
    // Midnight of 2026-03-01 in New York is 05:00 UTC; "Z" still means UTC.
    EXPECT_EQ(ParseTimeBound("2026-03-01", kNow, local), kMarch1 + 5 * 3600);
    EXPECT_EQ(ParseTimeBound("2026-03-01T10:20:30Z", kNow, local), kNow);
    EXPECT_EQ(local.DayStart(kNow), kMarch1 + 5 * 3600);
    EXPECT_EQ(local.DateTimeText(kNow), "2026-03-01 05:20:30");
    // The day the clocks go forward has 23 hours.
    const Seconds march8 = *ParseTimeBound("2026-03-08", kNow, local);
    // 2026-03-08 is the second Sunday of March: midnight to midnight is 82800 seconds, so adding
    // 86400 would overshoot by an hour.
    EXPECT_EQ(local.NextDayStart(march8) - march8, 23 * 3600);
}

// Zones that count leap seconds: the time of day still comes from the count of seconds, which
// leaves them out, as the monitor's log does.
TEST(TimeZoneRules, LeapSecondZonesShowTheCountOfSeconds) {
    const char* const old = std::getenv("TZ");
    const std::optional<std::string> saved = old ? std::optional<std::string>(old) : std::nullopt;
    for (const char* zone : {"right/UTC", "right/Europe/Berlin"}) {
        setenv("TZ", zone, 1);
        tzset();
        const TimeZone local(true);
        // 08:05:00 UTC. A conversion that took the count as including the 27 leap seconds would
        // print 08:04:33 instead.
        const Seconds fiveAfterEight = kMarch1 + 8 * 3600 + 5 * 60;
        // Berlin is an hour ahead of UTC on 1 March, before its summer time. Both hours have one
        // digit, which the "0" put before them relies on.
        const int hour = std::string(zone) == "right/UTC" ? 8 : 9;
        EXPECT_EQ(local.DateTimeText(fiveAfterEight),
                  "2026-03-01 0" + std::to_string(hour) + ":05:00")
            << zone;
        EXPECT_EQ(ParseTimeBound("2026-03-01 0" + std::to_string(hour) + ":05", kNow, local),
                  fiveAfterEight)
            << zone;
        EXPECT_EQ(TimeZone(false).DateTimeText(fiveAfterEight), "2026-03-01 08:05:00") << zone;
    }
    if (saved) {
        setenv("TZ", saved->c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

TEST_F(LocalZone, MonthsFollowTheZone) {
    const TimeZone local(true);
    // Midnight UTC on 1 March is still 19:00 on 28 February in this zone.
    EXPECT_EQ(local.MonthText(kMarch1), "2026-02");
    EXPECT_EQ(local.MonthStart(kNow), kMarch1 + 5 * 3600);
    EXPECT_EQ(local.NextMonthStart(kNow), *ParseTimeBound("2026-04-01", kNow, local));
    // The clocks went forward in March: it is an hour short.
    EXPECT_EQ(local.NextMonthStart(kNow) - local.MonthStart(kNow), 31 * 86400 - 3600);
}

}  // namespace
}  // namespace tarnweld::report
