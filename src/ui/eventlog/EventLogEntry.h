#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "events/EventModel.h"
#include "ui/TextFields.h"

namespace tarnweld::ui {

using events::kStartEventId;
using events::kStopEventId;

// One entry of the event log: the id that selects its message and the insertion strings, in
// this order: program, process id, computer, seconds (idle before a start, run until a stop),
// and the log line without its line feed.
struct EventLogEntry {
    std::uint32_t id = 0;
    std::vector<std::string> strings;

    bool operator==(const EventLogEntry&) const = default;
};

// The entry for a log line with the fields of its start or stop; nothing for a text that is
// not an event.
std::optional<EventLogEntry> EventLogEntryOf(std::string_view line, const TextFields& fields);

}  // namespace tarnweld::ui
