#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnweld::report {

// Seconds since the epoch, as whole seconds: the journal's microseconds truncated, as the log's
// own times are.
using Seconds = std::int64_t;

// Where days begin and clock times are read: UTC, as the log's time column, or the local zone.
class TimeZone {
public:
    explicit TimeZone(bool localZone) : local(localZone) {}

    bool IsLocal() const { return local; }

    // The first second of the day that holds time, and of the day after it.
    Seconds DayStart(Seconds time) const;
    Seconds NextDayStart(Seconds time) const;

    // A date and time of day in this zone as seconds since the epoch; nullopt when the fields
    // name no such moment.
    std::optional<Seconds> Moment(int year, int month, int day, int hour, int minute,
                                  int second) const;

    // "2026-12-17" and "2026-12-17 01:34:38" in this zone.
    std::string DateText(Seconds time) const;
    std::string DateTimeText(Seconds time) const;

private:
    bool local;
};

// ISO 8601 in UTC, for files other programs read: "2026-12-17T01:34:38Z".
std::string IsoUtcText(Seconds time);

// The bound of a window as a user writes it: an ISO date ("2026-12-17", its midnight), a date
// and time ("2026-12-17 08:30", "2026-12-17T08:30:15", a trailing "Z" for UTC whatever the
// zone), "today" or "yesterday" (their midnight). Read in zone; nullopt when the text is none
// of these.
std::optional<Seconds> ParseTimeBound(std::string_view text, Seconds now, const TimeZone& zone);

}  // namespace tarnweld::report
