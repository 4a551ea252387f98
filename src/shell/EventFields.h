#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "events/EventModel.h"
#include "shell/WatchedProcess.h"
#include "ui/TextFields.h"

namespace tarnweld {

// Who tells of an event, and when: the fields of every entry.
struct EventSource {
    std::string_view computer;
    std::string_view monitor;
    std::string_view boot;
    std::int64_t time = 0;  // seconds since 1970 UTC
};

// The values of each event, named, for a front-end that keeps them beside the line or without
// one. Names are taken raw, where the line escapes their control characters; times are whole
// seconds.
ui::TextFields StartFields(const EventSource& source, const WatchedProcess& instance,
                           std::uint64_t idleSeconds);
ui::TextFields StopFields(const EventSource& source, const WatchedProcess& instance,
                          std::uint64_t runSeconds);
ui::TextFields UnwatchedFields(const EventSource& source, const WatchedProcess& instance,
                               std::uint64_t runSeconds);
ui::TextFields WatchFields(const EventSource& source, int intervalMilliseconds,
                           std::string_view version, std::span<const std::string> watchedNames);
ui::TextFields CheckpointFields(const EventSource& source);
ui::TextFields EndFields(const EventSource& source);

}  // namespace tarnweld
