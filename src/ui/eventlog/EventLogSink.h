#pragma once

#include <memory>
#include <string_view>

#include "ui/Backend.h"
#include "ui/TextFields.h"
#include "ui/eventlog/EventLog.h"

namespace tarnweld::ui {

// The event log as a second road of the log's starts and stops. The first entry the log does
// not take is told as a notice of the window; later ones are not, so that a log that stays
// away does not bury the window's own notices.
class EventLogSink {
public:
    explicit EventLogSink(std::unique_ptr<EventLog> destination);

    void Write(std::string_view text, const TextFields& fields, DialogWindow& noticesTo);

private:
    std::unique_ptr<EventLog> log;
    bool told = false;
};

}  // namespace tarnweld::ui
