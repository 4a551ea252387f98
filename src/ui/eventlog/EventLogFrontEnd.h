#pragma once

#include <memory>

#include "ui/Backend.h"
#include "ui/FrontEnd.h"
#include "ui/eventlog/EventLog.h"

namespace tarnweld::ui {

// The backend with the event log beside its log where the event log's source is registered;
// the backend alone elsewhere, so that an unpacked copy writes nothing there.
std::unique_ptr<Backend> WithEventLog(std::unique_ptr<EventLog> eventLog,
                                      std::unique_ptr<Backend> backend);

// The front-end whose backend writes to this machine's event log under the source "Tarnweld".
FrontEnd WithSystemEventLog(FrontEnd frontEnd);

}  // namespace tarnweld::ui
