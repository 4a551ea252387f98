#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "events/EventModel.h"
#include "ui/TextFields.h"

namespace tarnweld::ui {

using events::kCheckpointEventId;
using events::kEndEventId;
using events::kNoticeEventId;
using events::kStartEventId;
using events::kStopEventId;
using events::kUnwatchedEventId;
using events::kWatchEventId;

// One entry of the event log: the id that selects its message and the insertion strings in the
// order of the event model: for a start, a stop or an unwatched instance the program and the
// computer escaped, the process id, the seconds and the log line without its line feed (none
// for an unwatched instance), then the exact values for machines; for the monitor's own events
// the computer escaped, then the exact values.
struct EventLogEntry {
    enum class Type { Information, Warning };

    std::uint32_t id = 0;
    std::vector<std::string> strings;
    Type type = Type::Information;

    bool operator==(const EventLogEntry&) const = default;
};

// The entry for a log line, or an event without one, with the fields of its event; nothing for
// a text that is not an event.
std::optional<EventLogEntry> EventLogEntryOf(std::string_view line, const TextFields& fields);

// A warning with the program's word about its own state.
EventLogEntry NoticeEntry(std::string_view notice);

}  // namespace tarnweld::ui
