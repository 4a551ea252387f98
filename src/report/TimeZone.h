#pragma once

#include <cstdint>
#include <optional>
#include <string>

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
    // The first second of the month that holds time, and of the month after it.
    Seconds MonthStart(Seconds time) const;
    Seconds NextMonthStart(Seconds time) const;

    // A date and time of day in this zone as seconds since the epoch; nullopt when the fields
    // name no such moment.
    std::optional<Seconds> Moment(int year, int month, int day, int hour, int minute,
                                  int second) const;

    // "2026-12-17", "2026-12" and "2026-12-17 01:34:38" in this zone. The time
    // of day comes from the count of seconds, which leaves leap seconds out, whatever the
    // zone's rules count.
    std::string DateText(Seconds time) const;
    std::string MonthText(Seconds time) const;
    std::string DateTimeText(Seconds time) const;

private:
    bool local;
};

// ISO 8601 in UTC, for files other programs read: "2026-12-17T01:34:38Z".
std::string IsoUtcText(Seconds time);

}  // namespace tarnweld::report
