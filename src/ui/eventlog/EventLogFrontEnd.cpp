/*
 * Wraps a front-end's backend so that it also writes to the event log, where that log's source is
 * registered.
 */
#include "ui/eventlog/EventLogFrontEnd.h"

#include <utility>

#include "ui/eventlog/EventLogBackend.h"
#include "ui/eventlog/SystemEventLog.h"

namespace tarnweld::ui {

std::unique_ptr<Backend> WithEventLog(std::unique_ptr<EventLog> eventLog,
                                      std::unique_ptr<Backend> backend) {
    // A null backend goes back as null, before the event log is asked anything.
    if (!backend || !eventLog->SourceRegistered()) {
        return backend;
    }
    return std::make_unique<EventLogBackend>(std::move(eventLog), std::move(backend));
}

FrontEnd WithSystemEventLog(FrontEnd frontEnd) {
    // The old start is moved into the capture before the assignment replaces it.
    frontEnd.start = [start = std::move(frontEnd.start)] {
        return WithEventLog(std::make_unique<SystemEventLog>("Tarnweld"), start());
    };
    return frontEnd;
}

}  // namespace tarnweld::ui
