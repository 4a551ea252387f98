#include "report/TimeZone.h"

#include <array>
#include <cstdio>
#include <ctime>

namespace tarnweld::report {
namespace {

constexpr Seconds kSecondsPerDay = 86400;

std::tm Fields(Seconds time, bool local) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    if (local) {
        localtime_r(&value, &fields);
    } else {
        gmtime_r(&value, &fields);
    }
    return fields;
}

// The day's midnight in the local zone; where a change of offset skips midnight, the day
// begins at the first second that exists.
Seconds LocalMidnight(std::tm fields) {
    fields.tm_hour = 0;
    fields.tm_min = 0;
    fields.tm_sec = 0;
    fields.tm_isdst = -1;
    return static_cast<Seconds>(std::mktime(&fields));
}

bool IsLeapYear(int year) {
    return (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
}

int DaysInMonth(int year, int month) {
    constexpr std::array<int, 12> kDays = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return month == 2 && IsLeapYear(year) ? 29 : kDays[static_cast<std::size_t>(month - 1)];
}

// Days from 1970-01-01 to a date of the proleptic Gregorian calendar.
Seconds DaysFromCivil(int year, int month, int day) {
    const int y = month <= 2 ? year - 1 : year;
    const int era = y / 400;
    const int yearOfEra = y - era * 400;
    const int dayOfYear = (153 * (month + (month > 2 ? -3 : 9)) + 2) / 5 + day - 1;
    const int dayOfEra = yearOfEra * 365 + yearOfEra / 4 - yearOfEra / 100 + dayOfYear;
    return static_cast<Seconds>(era) * 146097 + dayOfEra - 719468;
}

std::string DateOf(const std::tm& fields) {
    char text[32];
    std::snprintf(text, sizeof text, "%.4d-%.2d-%.2d", fields.tm_year + 1900, fields.tm_mon + 1,
                  fields.tm_mday);
    return text;
}

std::string ClockOf(const std::tm& fields) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2d:%.2d:%.2d", fields.tm_hour, fields.tm_min,
                  fields.tm_sec);
    return text;
}

// Reads exactly `digits` decimal digits from the front of text.
std::optional<int> TakeNumber(std::string_view& text, std::size_t digits) {
    if (text.size() < digits) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (text[i] < '0' || text[i] > '9') {
            return std::nullopt;
        }
        value = value * 10 + (text[i] - '0');
    }
    text.remove_prefix(digits);
    return value;
}

bool TakeChar(std::string_view& text, char expected) {
    if (text.empty() || text.front() != expected) {
        return false;
    }
    text.remove_prefix(1);
    return true;
}

struct WrittenMoment {
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
    bool utc = false;
};

std::optional<WrittenMoment> ParseWritten(std::string_view text) {
    WrittenMoment moment;
    const auto year = TakeNumber(text, 4);
    if (!year || !TakeChar(text, '-')) {
        return std::nullopt;
    }
    const auto month = TakeNumber(text, 2);
    if (!month || !TakeChar(text, '-')) {
        return std::nullopt;
    }
    const auto day = TakeNumber(text, 2);
    if (!day) {
        return std::nullopt;
    }
    moment.year = *year;
    moment.month = *month;
    moment.day = *day;
    if (!text.empty() && (text.front() == ' ' || text.front() == 'T')) {
        text.remove_prefix(1);
        const auto hour = TakeNumber(text, 2);
        if (!hour || !TakeChar(text, ':')) {
            return std::nullopt;
        }
        const auto minute = TakeNumber(text, 2);
        if (!minute) {
            return std::nullopt;
        }
        moment.hour = *hour;
        moment.minute = *minute;
        if (TakeChar(text, ':')) {
            const auto second = TakeNumber(text, 2);
            if (!second) {
                return std::nullopt;
            }
            moment.second = *second;
        }
        moment.utc = TakeChar(text, 'Z');
    }
    return text.empty() ? std::optional(moment) : std::nullopt;
}

}  // namespace

Seconds TimeZone::DayStart(Seconds time) const {
    if (!local) {
        return time - ((time % kSecondsPerDay) + kSecondsPerDay) % kSecondsPerDay;
    }
    return LocalMidnight(Fields(time, true));
}

Seconds TimeZone::NextDayStart(Seconds time) const {
    if (!local) {
        return DayStart(time) + kSecondsPerDay;
    }
    std::tm fields = Fields(time, true);
    fields.tm_mday += 1;
    return LocalMidnight(fields);
}

std::optional<Seconds> TimeZone::Moment(int year, int month, int day, int hour, int minute,
                                        int second) const {
    if (year < 1970 || month < 1 || month > 12 || day < 1 || day > DaysInMonth(year, month) ||
        hour > 23 || minute > 59 || second > 59) {
        return std::nullopt;
    }
    if (!local) {
        return DaysFromCivil(year, month, day) * kSecondsPerDay + hour * 3600 + minute * 60 +
               second;
    }
    std::tm fields{};
    fields.tm_year = year - 1900;
    fields.tm_mon = month - 1;
    fields.tm_mday = day;
    fields.tm_hour = hour;
    fields.tm_min = minute;
    fields.tm_sec = second;
    fields.tm_isdst = -1;
    const std::time_t value = std::mktime(&fields);
    return value == static_cast<std::time_t>(-1) ? std::nullopt
                                                 : std::optional(static_cast<Seconds>(value));
}

std::string TimeZone::DateText(Seconds time) const {
    return DateOf(Fields(time, local));
}

std::string TimeZone::DateTimeText(Seconds time) const {
    const std::tm fields = Fields(time, local);
    return DateOf(fields) + ' ' + ClockOf(fields);
}

std::string IsoUtcText(Seconds time) {
    const std::tm fields = Fields(time, false);
    return DateOf(fields) + 'T' + ClockOf(fields) + 'Z';
}

std::optional<Seconds> ParseTimeBound(std::string_view text, Seconds now, const TimeZone& zone) {
    if (text == "today") {
        return zone.DayStart(now);
    }
    if (text == "yesterday") {
        return zone.DayStart(zone.DayStart(now) - 1);
    }
    const auto written = ParseWritten(text);
    if (!written) {
        return std::nullopt;
    }
    const TimeZone readIn = written->utc ? TimeZone(false) : zone;
    return readIn.Moment(written->year, written->month, written->day, written->hour,
                         written->minute, written->second);
}

}  // namespace tarnweld::report
