#pragma once

#include <optional>
#include <string_view>

#include "report/TimeZone.h"

namespace tarnweld::report {

// The bound of a window as journalctl --since takes it: "now", "today", "yesterday",
// "tomorrow" (their midnight); a span before or after now ("-7d", "+1h 30min", "1 hour ago",
// "2 days left"); "@" and seconds since 1970; a date, a time of day or both, with an optional
// weekday first that must match and "UTC" or "Z" last ("2026-12-17", "26-12-17 08:30",
// "Thu 2026-12-17T08:30:15.5", "15:48" for today, "08:30 UTC"). Read in zone; nullopt when
// the text is none of these.
std::optional<Seconds> ParseTimeBound(std::string_view text, Seconds now, const TimeZone& zone);

}  // namespace tarnweld::report
