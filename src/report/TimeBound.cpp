/*
 * Turns the text of a time bound into seconds since 1970. ParseTimeBound tries the fixed words,
 * then "@" and a number, then a span relative to now, and last a written date or clock time. The
 * Take helpers read from the front of a string_view held by reference and cut off what they read,
 * so the order of calls is the grammar, and their callers must refuse leftover text. Field ranges
 * and clock changes are left to TimeZone::Moment.
 */
#include "report/TimeBound.h"

#include <array>
#include <charconv>
#include <cmath>
#include <span>
#include <string>

#include "text/CaseFold.h"

namespace tarnweld::report {
namespace {

constexpr Seconds kSecondsPerDay = 86400;
// Far beyond any journal, near enough that nothing overflows.
constexpr double kLongestSpan = 1e12;

struct Unit {
    std::string_view name;
    double seconds;
};

// The units of systemd.time(7), longest names first where one begins another.
constexpr std::array<Unit, 26> kUnits = {{
    {"usec", 1e-6},  {"us", 1e-6},    {"\u00b5s", 1e-6}, {"\u03bcs", 1e-6},   {"msec", 1e-3},
    {"ms", 1e-3},    {"seconds", 1},  {"second", 1},     {"sec", 1},          {"s", 1},
    {"minutes", 60}, {"minute", 60},  {"min", 60},       {"months", 2629800}, {"month", 2629800},
    {"m", 60},       {"hours", 3600}, {"hour", 3600},    {"hr", 3600},        {"h", 3600},
    {"days", 86400}, {"day", 86400},  {"d", 86400},      {"weeks", 604800},   {"week", 604800},
    {"w", 604800},
}};
// A year here is 365.25 days of 86400 seconds, and a month a twelfth of that, 30.4375 days. So
// "-1month" goes back 2629800 seconds, not to the same day of the month before. Names are compared
// with their case: "M" is a month, "m" a minute.
constexpr std::array<Unit, 4> kMoreUnits = {
    {{"M", 2629800}, {"years", 31557600}, {"year", 31557600}, {"y", 31557600}}};

void SkipBlanks(std::string_view& text) {
    while (!text.empty() && text.front() == ' ') {
        text.remove_prefix(1);
    }
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A decimal number with an optional fraction ("90", "1.5").
std::optional<double> TakeDecimal(std::string_view& text) {
    std::size_t length = 0;
    while (length < text.size() && IsDigit(text[length])) {
        ++length;
    }
    // A number must start with a digit, so ".5" and a second sign, as in "--5", are refused here.
    if (length == 0) {
        return std::nullopt;
    }
    std::size_t end = length;
    if (end < text.size() && text[end] == '.') {
        ++end;
        while (end < text.size() && IsDigit(text[end])) {
            ++end;
        }
    }
    // Read as written, whatever the locale; a number past what a double holds is none.
    double number = 0;
    const char* const last = text.data() + end;
    const auto [at, failure] = std::from_chars(text.data(), last, number);
    text.remove_prefix(end);
    if (failure != std::errc() || at != last) {
        return std::nullopt;
    }
    return number;
}

// The unit at the front of text: a run of letters that names one exactly.
std::optional<double> TakeUnit(std::string_view& text) {
    std::size_t length = 0;
    // Stopping at a digit lets "1h30min" split without a blank. The whole run must equal a name,
    // so "5mins" fails instead of being read as "5min" with an "s" left over.
    while (length < text.size() && !IsDigit(text[length]) && text[length] != ' ' &&
           text[length] != '.') {
        ++length;
    }
    const std::string_view word = text.substr(0, length);
    for (const auto& units : {std::span<const Unit>(kUnits), std::span<const Unit>(kMoreUnits)}) {
        for (const Unit& unit : units) {
            if (word == unit.name) {
                text.remove_prefix(length);
                return unit.seconds;
            }
        }
    }
    return std::nullopt;
}

// "1h 30min", "7d", "90" (seconds): the sum of its parts.
std::optional<double> ParseSpan(std::string_view text) {
    double total = 0;
    SkipBlanks(text);
    if (text.empty()) {
        return std::nullopt;
    }
    while (!text.empty()) {
        const auto number = TakeDecimal(text);
        if (!number) {
            return std::nullopt;
        }
        SkipBlanks(text);
        const bool unitFollows = !text.empty() && !IsDigit(text.front());
        // A number with no unit counts as seconds, also before another number: "1h 30" is 3600 +
        // 30 = 3630.
        const auto unit = unitFollows ? TakeUnit(text) : std::optional(1.0);
        if (!unit) {
            return std::nullopt;
        }
        total += *number * *unit;
        // No part can be negative, so the sum only grows, and checking it after each part keeps
        // the result small enough for the cast to Seconds in Relative.
        if (total > kLongestSpan) {
            return std::nullopt;
        }
        SkipBlanks(text);
    }
    return total;
}

std::optional<Seconds> Relative(std::string_view text, Seconds now) {
    int sign = 0;
    // A sign and a suffix do not combine: in "-7d ago" the sign is cut first, and ParseSpan then
    // fails on "ago". Text with neither is no span here, so a bare "90" is refused in the end.
    if (text.starts_with('+') || text.starts_with('-')) {
        sign = text.front() == '+' ? 1 : -1;
        text.remove_prefix(1);
    } else if (text.ends_with(" ago")) {
        sign = -1;
        text.remove_suffix(4);
    } else if (text.ends_with(" left")) {
        sign = 1;
        text.remove_suffix(5);
    } else {
        return std::nullopt;
    }
    const auto span = ParseSpan(text);
    if (!span) {
        return std::nullopt;
    }
    // Rounds to the earlier second on both sides of now: with now 1000, "-1.5" gives 998 and
    // "+1.5" gives 1001.
    return static_cast<Seconds>(std::floor(static_cast<double>(now) + sign * *span));
}

// Exactly `digits` decimal digits.
std::optional<int> TakeNumber(std::string_view& text, std::size_t digits) {
    // On failure text stays as it was, which lets TakeDate try four digits and then two at the
    // same place.
    if (text.size() < digits) {
        return std::nullopt;
    }
    int value = 0;
    for (std::size_t i = 0; i < digits; ++i) {
        if (!IsDigit(text[i])) {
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

// "Mon", "monday" and so on, then a blank: 0 for Sunday. Nullopt when no weekday leads.
std::optional<int> TakeWeekday(std::string_view& text) {
    constexpr std::array<std::string_view, 7> kDays = {"sunday",   "monday", "tuesday", "wednesday",
                                                       "thursday", "friday", "saturday"};
    const std::size_t blank = text.find(' ');
    if (blank == std::string_view::npos) {
        return std::nullopt;
    }
    std::string word;
    // The names in kDays are lower case, so the word is folded before it is compared. A first word
    // that is no weekday, such as the date in "2026-12-17 08:30", leaves text untouched for
    // TakeDate.
    text::FoldCase(text.substr(0, blank), word);
    for (std::size_t day = 0; day < kDays.size(); ++day) {
        if (word == kDays[day] || word == kDays[day].substr(0, 3)) {
            text.remove_prefix(blank + 1);
            return static_cast<int>(day);
        }
    }
    return std::nullopt;
}

// The fields as written, not yet checked for range. Clock fields that the text leaves out stay 0,
// so a date alone means its midnight.
struct Written {
    bool hasDate = false;
    int year = 0, month = 0, day = 0, hour = 0, minute = 0, second = 0;
};

// "2026-12-17" or "26-12-17" (1970 to 2069).
bool TakeDate(std::string_view& text, Written& written) {
    // Works on a copy and stores it back only on success, because Absolute goes on to read the
    // same text as a clock time. "08:30" gets as far as the year 2008 here before the missing '-'
    // turns it down.
    std::string_view rest = text;
    auto year = TakeNumber(rest, 4);
    if (!year) {
        rest = text;
        year = TakeNumber(rest, 2);
        // Two digits from 70 up belong to the 1900s: 70 is 1970, 69 is 2069.
        if (year) {
            *year += *year >= 70 ? 1900 : 2000;
        }
    }
    if (!year || !TakeChar(rest, '-')) {
        return false;
    }
    const auto month = TakeNumber(rest, 2);
    if (!month || !TakeChar(rest, '-')) {
        return false;
    }
    const auto day = TakeNumber(rest, 2);
    if (!day) {
        return false;
    }
    written.hasDate = true;
    written.year = *year;
    written.month = *month;
    written.day = *day;
    text = rest;
    return true;
}

// "08:30", "08:30:15", "08:30:15.25" (the fraction dropped: times are whole seconds).
bool TakeClock(std::string_view& text, Written& written) {
    // Cuts text even when it fails later on, which does no harm as Absolute then gives up.
    const auto hour = TakeNumber(text, 2);
    if (!hour || !TakeChar(text, ':')) {
        return false;
    }
    const auto minute = TakeNumber(text, 2);
    if (!minute) {
        return false;
    }
    written.hour = *hour;
    written.minute = *minute;
    if (TakeChar(text, ':')) {
        const auto second = TakeNumber(text, 2);
        if (!second) {
            return false;
        }
        written.second = *second;
        if (TakeChar(text, '.')) {
            std::size_t digits = 0;
            while (digits < text.size() && IsDigit(text[digits])) {
                ++digits;
            }
            // A point must be followed by a digit, so "08:30:15." is refused.
            if (digits == 0) {
                return false;
            }
            text.remove_prefix(digits);
        }
    }
    return true;
}

// 0 for Sunday; 1970-01-01 was a Thursday.
int WeekdayOf(const Written& written) {
    // Reckoned in UTC, where each day has 86400 seconds, so the division gives whole days.
    // 2026-12-17 is day 20804, and (20804 + 4) % 7 = 4, a Thursday.
    const auto midnight = TimeZone(false).Moment(written.year, written.month, written.day, 0, 0, 0);
    return static_cast<int>((midnight.value_or(0) / kSecondsPerDay + 4) % 7);
}

std::optional<Seconds> Absolute(std::string_view text, Seconds now, const TimeZone& zone) {
    // The weekday is cut from the front and the zone from the back before the date is read, so
    // that only date and clock remain between them.
    const auto weekday = TakeWeekday(text);
    bool utc = false;
    if (text.ends_with(" UTC")) {
        text.remove_suffix(4);
        utc = true;
    } else if (text.ends_with('Z')) {
        text.remove_suffix(1);
        utc = true;
    }
    const TimeZone readIn = utc ? TimeZone(false) : zone;
    Written written;
    const bool dated = TakeDate(text, written);
    // A blank or 'T' after the date promises a clock time, so "2026-12-17T" alone is refused.
    if (dated && (TakeChar(text, ' ') || TakeChar(text, 'T'))) {
        if (!TakeClock(text, written)) {
            return std::nullopt;
        }
    } else if (!dated && !TakeClock(text, written)) {
        return std::nullopt;
    }
    if (!text.empty()) {
        return std::nullopt;
    }
    // The date comes from readIn, not from zone: near midnight "08:30 UTC" can fall on another
    // date than the local one.
    if (!written.hasDate) {
        // A time of day alone is today's.
        const std::string today = readIn.DateText(now);
        written.year = std::stoi(today.substr(0, 4));
        written.month = std::stoi(today.substr(5, 2));
        written.day = std::stoi(today.substr(8, 2));
    }
    const auto moment = readIn.Moment(written.year, written.month, written.day, written.hour,
                                      written.minute, written.second);
    // The weekday is checked last, when Moment has accepted the fields and a missing date has been
    // filled in. "Thu 08:30" therefore holds only when today is a Thursday.
    if (!moment || (weekday && WeekdayOf(written) != *weekday)) {
        return std::nullopt;
    }
    return moment;
}

}  // namespace

std::optional<Seconds> ParseTimeBound(std::string_view text, Seconds now, const TimeZone& zone) {
    if (text == "now") {
        return now;
    }
    if (text == "today") {
        return zone.DayStart(now);
    }
    if (text == "yesterday") {
        // One second before today's midnight lies in yesterday, however long that day was. Taking
        // off 86400 seconds could miss its midnight when the clocks change.
        return zone.DayStart(zone.DayStart(now) - 1);
    }
    if (text == "tomorrow") {
        return zone.NextDayStart(now);
    }
    if (text.starts_with('@')) {
        text.remove_prefix(1);
        const auto seconds = TakeDecimal(text);
        // Nothing may follow the number, so "@5s" is refused. The limit keeps the cast below
        // within range.
        if (!seconds || !text.empty() || *seconds > kLongestSpan) {
            return std::nullopt;
        }
        return static_cast<Seconds>(std::floor(*seconds));
    }
    // Nullopt from Relative can also mean a malformed span. Going on to Absolute is harmless then,
    // as no date or clock time begins with a sign or ends in "ago" or "left".
    if (const auto relative = Relative(text, now)) {
        return relative;
    }
    return Absolute(text, now, zone);
}

}  // namespace tarnweld::report
