/*
 * Passes events on to the event log and tells the window when the log first refuses one.
 */
#include "ui/eventlog/EventLogSink.h"

#include <optional>
#include <string>
#include <system_error>
#include <utility>

#include "ui/eventlog/EventLogEntry.h"

namespace tarnweld::ui {

EventLogSink::EventLogSink(std::unique_ptr<EventLog> destination) : log(std::move(destination)) {}

void EventLogSink::Write(std::string_view text, const TextFields& fields, DialogWindow& noticesTo) {
    const std::optional<EventLogEntry> entry = EventLogEntryOf(text, fields);
    if (!entry) {
        return;
    }
    const std::error_code failed = log->Report(*entry);
    // Once told, later failures stay silent for the sink's lifetime, even after a success in
    // between; every entry is still tried.
    if (!failed || told) {
        return;
    }
    told = true;
    noticesTo.ShowNotice("the event log does not take the program's entries (" + failed.message() +
                         "); the lines go on here");
}

}  // namespace tarnweld::ui
