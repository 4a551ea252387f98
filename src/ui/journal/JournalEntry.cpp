/*
 * Builds the list of "NAME=value" fields that makes one journal entry. JournalEntry takes the
 * message from the text, or has Sentence compose one from the fields when there is no text. Names
 * are escaped in a composed sentence only; the event's own fields follow with their exact values.
 */
#include "ui/journal/JournalEntry.h"

#include "events/EventModel.h"
#include "text/EscapedText.h"

namespace tarnweld::ui {

namespace {

using namespace events;

// The first value of the field; empty where there is none.
std::string ValueOf(const TextFields& fields, std::string_view name) {
    for (const TextField& field : fields) {
        if (field.name == name) {
            return field.value;
        }
    }
    return {};
}

// Names are joined with a comma, so "a" and "b" give "a, b"; with no watched field the sentence
// reads "began watching nothing".
std::string WatchedNames(const TextFields& fields) {
    std::string names;
    for (const TextField& field : fields) {
        if (field.name == kWatchedField) {
            names += (names.empty() ? "" : ", ") + text::EscapedText(field.value);
        }
    }
    return names.empty() ? "nothing" : names;
}

// The message of an event that has no line: the event log's sentence for it, names escaped as
// the line escapes them.
std::string Sentence(const TextFields& fields) {
    const std::string event = ValueOf(fields, kEventField);
    const std::string computer = text::EscapedText(ValueOf(fields, kComputerField));
    if (event == kWatchEvent) {
        return "Tarnweld " + ValueOf(fields, kVersionField) + " began watching " +
               WatchedNames(fields) + " on " + computer + " every " +
               ValueOf(fields, kIntervalField) + " ms.";
    }
    if (event == kCheckpointEvent) {
        return "Tarnweld still watches on " + computer + ".";
    }
    if (event == kUnwatchedEvent) {
        return text::EscapedText(ValueOf(fields, kProgramField)) + " (process " +
               ValueOf(fields, kPidField) + ") still ran on " + computer +
               " when watching ended, after running " + ValueOf(fields, kRunSecondsField) +
               " seconds.";
    }
    if (event == kEndEvent) {
        return "Tarnweld stopped watching on " + computer + ".";
    }
    // Starts, stops and unknown events have no sentence, so without a text their message is empty.
    return {};
}

}  // namespace

std::vector<std::string> JournalEntry(std::string_view text, const TextFields& fields) {
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    // Tested after the line feed is gone, so a text of a single line feed also gets the sentence.
    const std::string message = text.empty() ? Sentence(fields) : std::string(text);
    std::vector<std::string> entry{"MESSAGE=" + message, "PRIORITY=6",
                                   "SYSLOG_IDENTIFIER=tarnweld"};
    // Repeated names stay repeated: each watched name goes out as a field of its own.
    for (const TextField& field : fields) {
        entry.push_back(field.name + '=' + field.value);
    }
    return entry;
}

}  // namespace tarnweld::ui
