/*
 * Builds the list of named values that goes with each event. An instance's fields begin with the
 * event, program, pid and computer, then come the idle or run seconds, the source and the
 * process's details; the monitor's own events have no program or pid. The helpers append in call
 * order, so reordering the calls reorders the fields. Values are copied into strings of their own,
 * and the result does not depend on the views in EventSource staying alive.
 */
#include "shell/EventFields.h"

namespace tarnweld {

namespace {

using namespace events;

void Add(ui::TextFields& fields, std::string_view name, std::string value) {
    fields.push_back({std::string(name), std::move(value)});
}

// The event, then the instance's name and pid and the computer, as the first entries had them.
ui::TextFields InstanceFields(std::string_view event, const EventSource& source,
                              const WatchedProcess& instance) {
    ui::TextFields fields;
    Add(fields, kEventField, std::string(event));
    Add(fields, kProgramField, instance.name);
    Add(fields, kPidField, std::to_string(instance.pid));
    Add(fields, kComputerField, std::string(source.computer));
    return fields;
}

void AddSource(ui::TextFields& fields, const EventSource& source) {
    Add(fields, kMonitorField, std::string(source.monitor));
    Add(fields, kTimeField, std::to_string(source.time));
    // A source without a boot gets no boot field at all, not an empty one.
    if (!source.boot.empty()) {
        Add(fields, kBootField, std::string(source.boot));
    }
}

// The process's own start and its owner, as read when the instance appeared.
void AddProcess(ui::TextFields& fields, const WatchedProcess& instance) {
    const platform::ProcessDetails& details = instance.details;
    // Each detail is added only if it was read. Writing 0 for an unknown one would mislead, as 0
    // is also a real user id, that of root.
    if (details.startMicroseconds) {
        Add(fields, kProcessStartField, std::to_string(*details.startMicroseconds));
    }
    if (details.userId) {
        Add(fields, kUidField, std::to_string(*details.userId));
    }
    if (details.userName) {
        Add(fields, kUserField, *details.userName);
    }
    if (details.session) {
        Add(fields, kSessionField, std::to_string(*details.session));
    }
}

// Stop and unwatched entries differ in the event name alone; a field added here appears in both.
ui::TextFields EndingFields(std::string_view event, const EventSource& source,
                            const WatchedProcess& instance, std::uint64_t runSeconds) {
    ui::TextFields fields = InstanceFields(event, source, instance);
    Add(fields, kRunSecondsField, std::to_string(runSeconds));
    AddSource(fields, source);
    AddProcess(fields, instance);
    return fields;
}

// The common part of the watch, checkpoint and end entries, which concern the monitor and no
// single instance.
ui::TextFields MonitorFields(std::string_view event, const EventSource& source) {
    ui::TextFields fields;
    Add(fields, kEventField, std::string(event));
    Add(fields, kComputerField, std::string(source.computer));
    AddSource(fields, source);
    return fields;
}

}  // namespace

ui::TextFields StartFields(const EventSource& source, const WatchedProcess& instance,
                           std::uint64_t idleSeconds) {
    // The same layout as EndingFields, with the idle seconds in the place of the run seconds.
    ui::TextFields fields = InstanceFields(kStartEvent, source, instance);
    Add(fields, kIdleSecondsField, std::to_string(idleSeconds));
    AddSource(fields, source);
    AddProcess(fields, instance);
    return fields;
}

ui::TextFields StopFields(const EventSource& source, const WatchedProcess& instance,
                          std::uint64_t runSeconds) {
    return EndingFields(kStopEvent, source, instance, runSeconds);
}

ui::TextFields UnwatchedFields(const EventSource& source, const WatchedProcess& instance,
                               std::uint64_t runSeconds) {
    return EndingFields(kUnwatchedEvent, source, instance, runSeconds);
}

ui::TextFields WatchFields(const EventSource& source, int intervalMilliseconds,
                           std::string_view version, std::span<const std::string> watchedNames) {
    ui::TextFields fields = MonitorFields(kWatchEvent, source);
    Add(fields, kIntervalField, std::to_string(intervalMilliseconds));
    Add(fields, kVersionField, std::string(version));
    // The field is repeated once for each name, so two watched names give two fields called the
    // same. Whoever takes the list must not keep just one value per name. With no watched names
    // the field is absent.
    for (const std::string& name : watchedNames) {
        Add(fields, kWatchedField, name);
    }
    return fields;
}

ui::TextFields CheckpointFields(const EventSource& source) {
    return MonitorFields(kCheckpointEvent, source);
}

ui::TextFields EndFields(const EventSource& source) {
    return MonitorFields(kEndEvent, source);
}

}  // namespace tarnweld
