#include "ui/eventlog/EventLogEntry.h"

#include <algorithm>

#include "text/EscapedText.h"

namespace tarnweld::ui {

namespace {

using namespace events;

// The first field of that name wins. A field with an empty value is still found, so callers can
// tell empty from missing.
std::optional<std::string> FieldValue(const TextFields& fields, std::string_view name) {
    const auto field = std::find_if(fields.begin(), fields.end(),
                                    [&](const TextField& f) { return f.name == name; });
    if (field == fields.end()) {
        return std::nullopt;
    }
    return field->value;
}

// The value, or the string that stands for one that is not known.
std::string ValueOr(const TextFields& fields, std::string_view name) {
    return FieldValue(fields, name).value_or(std::string(kUnknownString));
}

// Every watched name, one a line, as it is or escaped.
std::string WatchedLines(const TextFields& fields, bool escaped) {
    std::string lines;
    for (const TextField& field : fields) {
        if (field.name == kWatchedField) {
            lines += (lines.empty() ? "" : "\n") +
                     (escaped ? text::EscapedText(field.value) : field.value);
        }
    }
    return lines;
}

// The strings after the first five of a start, a stop or an unwatched instance: for machines.
void AddInstanceStrings(std::vector<std::string>& strings, const TextFields& fields,
                        const std::string& program, const std::string& computer) {
    // Eight strings, with the program and the computer as they came, unescaped: after the first
    // five they bring an instance's entry to thirteen.
    strings.insert(strings.end(),
                   {program, computer, ValueOr(fields, kMonitorField), ValueOr(fields, kTimeField),
                    ValueOr(fields, kBootField), ValueOr(fields, kProcessStartField),
                    ValueOr(fields, kUserField), ValueOr(fields, kSessionField)});
}

std::optional<EventLogEntry> InstanceEntry(std::uint32_t id, std::string_view line,
                                           const TextFields& fields) {
    const std::optional<std::string> program = FieldValue(fields, kProgramField);
    const std::optional<std::string> pid = FieldValue(fields, kPidField);
    const std::optional<std::string> computer = FieldValue(fields, kComputerField);
    // A start carries the idle seconds; a stop and an unwatched instance carry the run seconds, in
    // the same place.
    const std::optional<std::string> seconds =
        FieldValue(fields, id == kStartEventId ? kIdleSecondsField : kRunSecondsField);
    if (!program || !pid || !computer || !seconds) {
        return std::nullopt;
    }
    // Takes off one line feed at most. An empty line stays empty and still fills the fifth place.
    if (line.ends_with('\n')) {
        line.remove_suffix(1);
    }
    EventLogEntry entry{id,
                        {text::EscapedText(*program), *pid, text::EscapedText(*computer), *seconds,
                         std::string(line)}};
    AddInstanceStrings(entry.strings, fields, *program, *computer);
    return entry;
}

std::optional<EventLogEntry> MonitorEntry(std::uint32_t id, const TextFields& fields) {
    const std::optional<std::string> computer = FieldValue(fields, kComputerField);
    if (!computer) {
        return std::nullopt;
    }
    // The computer comes twice, escaped for the message and then exact. These five strings are the
    // whole entry for a checkpoint or an end.
    EventLogEntry entry{id,
                        {text::EscapedText(*computer), *computer, ValueOr(fields, kMonitorField),
                         ValueOr(fields, kTimeField), ValueOr(fields, kBootField)}};
    // Only the start of watching has strings six to nine. The watched names come twice, one a
    // line: escaped first, then exact.
    if (id == kWatchEventId) {
        entry.strings.insert(entry.strings.end(),
                             {ValueOr(fields, kIntervalField), ValueOr(fields, kVersionField),
                              WatchedLines(fields, true), WatchedLines(fields, false)});
    }
    return entry;
}

}  // namespace

std::optional<EventLogEntry> EventLogEntryOf(std::string_view line, const TextFields& fields) {
    const std::optional<std::string> event = FieldValue(fields, kEventField);
    if (!event) {
        return std::nullopt;
    }
    if (*event == kStartEvent) {
        return InstanceEntry(kStartEventId, line, fields);
    }
    if (*event == kStopEvent) {
        return InstanceEntry(kStopEventId, line, fields);
    }
    if (*event == kUnwatchedEvent) {
        return InstanceEntry(kUnwatchedEventId, line, fields);
    }
    if (*event == kWatchEvent) {
        return MonitorEntry(kWatchEventId, fields);
    }
    if (*event == kCheckpointEvent) {
        return MonitorEntry(kCheckpointEventId, fields);
    }
    if (*event == kEndEvent) {
        return MonitorEntry(kEndEventId, fields);
    }
    // An event of another name is treated like a text without an event: no entry.
    return std::nullopt;
}

// The notice becomes the only string as it is, without escaping, and this is the one entry here
// whose type is not the default.
EventLogEntry NoticeEntry(std::string_view notice) {
    return {kNoticeEventId, {std::string(notice)}, EventLogEntry::Type::Warning};
}

}  // namespace tarnweld::ui
