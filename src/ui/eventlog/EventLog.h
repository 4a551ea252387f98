#pragma once

#include <system_error>

#include "ui/eventlog/EventLogEntry.h"

namespace tarnweld::ui {

// The system's event log, under the program's own source.
class EventLog {
public:
    virtual ~EventLog() = default;

    // Whether the source is registered with its message file. Without it, readers of the log
    // could show no sentence for an entry, only a complaint that its description is missing.
    virtual bool SourceRegistered() = 0;
    // Writes one entry of the information type; an error when it was not written.
    virtual std::error_code Report(const EventLogEntry& entry) = 0;
};

}  // namespace tarnweld::ui
