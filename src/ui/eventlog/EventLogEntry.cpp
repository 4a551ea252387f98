#include "ui/eventlog/EventLogEntry.h"

#include <algorithm>

namespace tarnweld::ui {

namespace {

std::optional<std::string> FieldValue(const TextFields& fields, std::string_view name) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const TextField& f) { return f.name == name; });
    if (field == fields.end()) {
        return std::nullopt;
    }
    return field->value;
}

}  // namespace

std::optional<EventLogEntry> EventLogEntryOf(std::string_view line, const TextFields& fields) {
    const std::optional<std::string> event = FieldValue(fields, "TARNWELD_EVENT");
    if (!event || (*event != "start" && *event != "stop")) {
        return std::nullopt;
    }
    const bool start = *event == "start";
    const std::optional<std::string> program = FieldValue(fields, "TARNWELD_PROGRAM");
    const std::optional<std::string> pid = FieldValue(fields, "TARNWELD_PID");
    const std::optional<std::string> computer = FieldValue(fields, "TARNWELD_COMPUTER");
    const std::optional<std::string> seconds =
        FieldValue(fields, start ? "TARNWELD_IDLE_SECONDS" : "TARNWELD_RUN_SECONDS");
    if (!program || !pid || !computer || !seconds) {
        return std::nullopt;
    }
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    return EventLogEntry{start ? kStartEventId : kStopEventId,
                         {*program, *pid, *computer, *seconds, std::string(line)}};
}

}  // namespace tarnweld::ui
