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
constexpr Seconds kMarch1 = 1772323200;

struct BoundCase {
    const char* text;
    std::optional<Seconds> expected;
};

TEST(TimeBound, ReadsDatesAndTimesInUtc) {
    const TimeZone utc(false);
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
    };
    for (const BoundCase& c : cases) {
        EXPECT_EQ(ParseTimeBound(c.text, kNow, utc), c.expected) << c.text;
    }
}

class LocalZone : public ::testing::Test {
protected:
    LocalZone() {
        const char* const old = std::getenv("TZ");
        saved = old ? std::optional<std::string>(old) : std::nullopt;
        setenv("TZ", "EST5EDT,M3.2.0,M11.1.0", 1);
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
    EXPECT_EQ(local.NextDayStart(march8) - march8, 23 * 3600);
}

}  // namespace
}  // namespace tarnweld::report
