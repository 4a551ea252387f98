/*
 * Converts between seconds since 1970 and calendar fields, in UTC or the local zone. Fields goes
 * from a moment to a date and clock time; CivilSeconds goes back for UTC, and LocalMoment for
 * local time, where a reading may occur twice or not at all. The TimeZone methods break a moment
 * into fields, change those and convert back, so days and months keep their true length across
 * clock changes. LocalOffset supplies the seconds that local time is ahead of UTC at a moment.
 */
#include "report/TimeZone.h"

#include <array>
#include <cstdio>
#include <ctime>

#include "report/ReportSystem.h"

namespace tarnweld::report {
namespace {

constexpr Seconds kSecondsPerDay = 86400;

// Rounds down where plain division rounds toward zero, for a positive divisor. Second -1 belongs
// to day -1, not day 0, and so reads as 1969-12-31 23:59:59.
Seconds FloorDiv(Seconds value, Seconds divisor) {
    return value / divisor - (value % divisor < 0 ? 1 : 0);
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

// The month must be 1 to 12, as it indexes the table; Moment checks it before calling.
int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
Seconds DaysFromCivil(int year, int month, int day) {
    // Years are counted from March, which puts the leap day at the end and gives January and
    // February to the year before.
    const int y = month <= 2 ? year - 1 : year;
    const int era = (y >= 0 ? y : y - 399) / 400;
    const int yearOfEra = y - era * 400;
    // The months from March on begin at days 0, 31, 61 and so on, which (153 * m + 2) / 5 yields:
    // April, with m = 1, gives 155 / 5 = 31.
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    // 400 years have 146097 days. 1970-01-01 has era 4 and day 135080 of it, and 4 * 146097 +
    // 135080 = 719468, so subtracting that makes it day 0.
    return static_cast<Seconds>(era) * 146097 + dayOfEra - 719468;
}

// The date of a count of days from 1970-01-01.
void CivilFromDays(Seconds days, int& year, int& month, int& day) {
    const Seconds z = days + 719468;
    const Seconds era = FloorDiv(z, 146097);
    const Seconds dayOfEra = z - era * 146097;
    // Takes the leap days out before dividing by 365, so that the last day of a leap year does not
    // spill into the next year. Day 135080 gives (135080 - 92 + 3) / 365 = 369.
    const Seconds yearOfEra =
        (dayOfEra - dayOfEra / 1460 + dayOfEra / 36524 - dayOfEra / 146096) / 365;
    const Seconds dayOfYear = dayOfEra - (365 * yearOfEra + yearOfEra / 4 - yearOfEra / 100);
    const Seconds shifted = (5 * dayOfYear + 2) / 153;
    day = static_cast<int>(dayOfYear - (153 * shifted + 2) / 5 + 1);
    month = static_cast<int>(shifted < 10 ? shifted + 3 : shifted - 9);
    // January and February were counted with the year before, so they get the 1 back.
    year = static_cast<int>(yearOfEra + era * 400 + (month <= 2 ? 1 : 0));
}

struct CivilTime {
    int year = 1970, month = 1, day = 1, hour = 0, minute = 0, second = 0;
};

// The calendar fields of a moment, from the count of seconds and the zone's offset.
CivilTime Fields(Seconds time, bool local) {
    const Seconds shifted = time + (local ? LocalOffset(time) : 0);
    const Seconds days = FloorDiv(shifted, kSecondsPerDay);
    const Seconds clock = shifted - days * kSecondsPerDay;
    CivilTime civil;
    CivilFromDays(days, civil.year, civil.month, civil.day);
    civil.hour = static_cast<int>(clock / 3600);
    civil.minute = static_cast<int>(clock % 3600 / 60);
    civil.second = static_cast<int>(clock % 60);
    return civil;
}

Seconds CivilSeconds(const CivilTime& civil) {
    return DaysFromCivil(civil.year, civil.month, civil.day) * kSecondsPerDay + civil.hour * 3600 +
           civil.minute * 60 + civil.second;
}

// The moment that a local clock reads as civil. Where the clocks went back and it reads so
// twice, the earlier; where they went forward past it, the first moment after the gap.
Seconds LocalMoment(const CivilTime& civil) {
    // The reading counted as if it were UTC. The true moment is this less the offset in force,
    // which itself depends on the moment sought.
    const Seconds wall = CivilSeconds(civil);
    Seconds best = wall - LocalOffset(wall);
    // The offsets a day before and a day after cover both sides of a clock change near wall. A
    // candidate counts only if it reads back as wall. When 02:30 occurs at offsets 7200 and 3600,
    // both do, and the larger offset gives the earlier moment.
    for (const Seconds offset : {LocalOffset(wall - 86400), LocalOffset(wall + 86400)}) {
        const Seconds candidate = wall - offset;
        if (candidate + LocalOffset(candidate) == wall &&
            (best + LocalOffset(best) != wall || candidate < best)) {
            best = candidate;
        }
    }
    if (best + LocalOffset(best) != wall) {
        // In a gap: the moment the clocks jumped, found by halving.
        Seconds low = wall - LocalOffset(wall - 86400) - 86400;
        Seconds high = wall - LocalOffset(wall + 86400) + 86400;
        // Low reads before wall and high at or after it, and each step keeps that. They close in
        // on the first second that reads past the gap: for 02:30, where 02:00 jumps to 03:00, the
        // moment that reads 03:00.
        while (high - low > 1) {
            const Seconds middle = low + (high - low) / 2;
            (middle + LocalOffset(middle) < wall ? low : high) = middle;
        }
        best = high;
    }
    return best;
}

std::string DateOf(const CivilTime& civil) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", civil.year, civil.month, civil.day);
    return text;
}

std::string ClockOf(const CivilTime& civil) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", civil.hour, civil.minute, civil.second);
    return text;
}

}  // namespace

// Where midnight itself is skipped, LocalMoment makes the day start at the first second after the
// gap.
Seconds TimeZone::DayStart(Seconds time) const {
    CivilTime civil = Fields(time, local);
    civil.hour = civil.minute = civil.second = 0;
    return local ? LocalMoment(civil) : CivilSeconds(civil);
}

Seconds TimeZone::NextDayStart(Seconds time) const {
    const CivilTime today = Fields(time, local);
    CivilTime next;
    // Adding to the day count carries over month and year ends: 2026-12-31 becomes 2027-01-01. The
    // clock fields of next keep their default of 0.
    CivilFromDays(DaysFromCivil(today.year, today.month, today.day) + 1, next.year, next.month,
                  next.day);
    return local ? LocalMoment(next) : CivilSeconds(next);
}

Seconds TimeZone::MonthStart(Seconds time) const {
    CivilTime civil = Fields(time, local);
    civil.day = 1;
    civil.hour = civil.minute = civil.second = 0;
    return local ? LocalMoment(civil) : CivilSeconds(civil);
}

Seconds TimeZone::NextMonthStart(Seconds time) const {
    CivilTime civil = Fields(time, local);
    // The year must be raised before the month wraps from 12 to 1 on the next line.
    civil.year += civil.month == 12 ? 1 : 0;
    civil.month = civil.month % 12 + 1;
    civil.day = 1;
    civil.hour = civil.minute = civil.second = 0;
    return local ? LocalMoment(civil) : CivilSeconds(civil);
}

std::optional<Seconds> TimeZone::Moment(int year, int month, int day, int hour, int minute,
                                        int second) const {
    // The month is tested before DaysInMonth uses it. 2026-02-29 and second 60 are refused, but a
    // local time inside a gap is not: it becomes the first moment after it.
    if (year < 1970 || year > 9999 || month < 1 || month > 12 || day < 1 ||
        day > DaysInMonth(year, month) || hour < 0 || hour > 23 || minute < 0 || minute > 59 ||
        second < 0 || second > 59) {
        return std::nullopt;
    }
    const CivilTime civil{year, month, day, hour, minute, second};
    return local ? LocalMoment(civil) : CivilSeconds(civil);
}

std::string TimeZone::DateText(Seconds time) const {
    return DateOf(Fields(time, local));
}

std::string TimeZone::MonthText(Seconds time) const {
    return DateOf(Fields(time, local)).substr(0, 7);
}

std::string TimeZone::DateTimeText(Seconds time) const {
    const CivilTime civil = Fields(time, local);
    return DateOf(civil) + ' ' + ClockOf(civil);
}

std::string IsoUtcText(Seconds time) {
    const CivilTime civil = Fields(time, false);
    return DateOf(civil) + 'T' + ClockOf(civil) + 'Z';
}

}  // namespace tarnweld::report
