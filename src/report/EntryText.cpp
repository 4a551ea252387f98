/*
 * Turns the text fields of one journal entry into an Entry, or refuses it. FieldNamed gives the
 * index under which a field is set in EntryText; MakeEntry then parses the fields common to all
 * kinds and leaves the rest to TakeInstance or TakeWatch, according to the kind. Names become ids
 * through the shared ReportNames. A refusal can come after some fields are filled, so entry is
 * meaningful only when true is returned.
 */
#include "report/EntryText.h"

#include "events/EventModel.h"
#include "report/EntryFields.h"

namespace tarnweld::report {
namespace {

using namespace events;

constexpr std::int64_t kMicros = 1000000;

// In the order of FieldIndex, since FieldNamed returns the position found as the index: "_UID" at
// 16 is kSenderUid.
constexpr std::array<std::string_view, kFieldCount> kFieldNames = {
    kEventField,      kComputerField,
    kMonitorField,    kTimeField,
    kBootField,       kProgramField,
    kPidField,        kProcessStartField,
    kRunSecondsField, kUidField,
    kUserField,       kSessionField,
    kIntervalField,   kVersionField,
    "_TRANSPORT",     "_EXE",
    "_UID",           "_SOURCE_REALTIME_TIMESTAMP"};

// A field that may be left out, but must be what the monitor writes when given.
template <typename Value, typename Parse>
bool TakeOptional(const EntryText& text, FieldIndex field, const Parse& parse, Value& into) {
    // An absent field leaves into as it was, so the caller's default stands.
    if (!text.Has(field)) {
        return true;
    }
    const auto value = parse(text.values[field]);
    if (value) {
        into = *value;
    }
    return value.has_value();
}

// A time of its own that does not parse refuses the entry, while a sender's time that does not
// parse only falls back to realtime.
std::optional<Seconds> EventTime(const EntryText& text, std::uint64_t realtime) {
    if (text.Has(kTime)) {
        return ParseNumber63(text.values[kTime]);
    }
    // Entries of monitors that wrote no time of their own: the sender's time where the journal
    // kept it, else when the journal took the entry in.
    const auto source =
        text.Has(kSourceTime) ? ParseNumber63(text.values[kSourceTime]) : std::nullopt;
    // Both are in microseconds: 1700000000999999 becomes 1700000000.
    return static_cast<Seconds>(source.value_or(static_cast<std::int64_t>(realtime)) / kMicros);
}

bool TakeInstance(const EntryText& text, ReportNames& names, Entry& entry) {
    const auto program = text.Value(kProgram);
    const auto pid = text.Value(kPid) ? ParsePid(*text.Value(kPid)) : std::nullopt;
    if (!program || program->empty() || !pid) {
        return false;
    }
    entry.program = names.programs.Intern(*program);
    entry.pid = *pid;
    std::int64_t processStart = 0;
    if (!TakeOptional(text, kProcessStart, ParseNumber63, processStart)) {
        return false;
    }
    if (text.Has(kProcessStart)) {
        entry.processStart = processStart;
    }
    // Only these two kinds must give a run time. The check needs entry.time, which MakeEntry sets
    // first: at time 1000 a run of 1001 would start at -1.
    if (entry.kind == EntryKind::Stop || entry.kind == EntryKind::Unwatched) {
        const auto run =
            text.Value(kRunSeconds) ? ParseNumber63(*text.Value(kRunSeconds)) : std::nullopt;
        // Nothing ran before 1970.
        if (!run || *run > entry.time) {
            return false;
        }
        entry.runSeconds = static_cast<std::uint64_t>(*run);
    }
    if (const auto user = text.Value(kUser); user && !user->empty()) {
        entry.user = names.users.Intern(*user);
    }
    // One variable serves both fields, so Has decides, not its value: with a uid of 1000 and no
    // session, number is still 1000 but session becomes none.
    std::uint32_t number = 0;
    if (!TakeOptional(text, kUid, ParseNumber32, number)) {
        return false;
    }
    entry.uid = text.Has(kUid) ? std::optional(number) : std::nullopt;
    if (!TakeOptional(text, kSession, ParseNumber32, number)) {
        return false;
    }
    entry.session = text.Has(kSession) ? std::optional(number) : std::nullopt;
    return true;
}

bool TakeWatch(const EntryText& text, ReportNames& names, Entry& entry) {
    for (const std::string_view name : text.watched) {
        if (name.empty()) {
            return false;
        }
        // Appends, so entry must arrive with an empty list.
        entry.watched.push_back(names.programs.Intern(name));
    }
    if (const auto version = text.Value(kVersion)) {
        entry.version.assign(*version);
    }
    return TakeOptional(text, kInterval, ParseNumber32, entry.intervalMs);
}

}  // namespace

FieldIndex FieldNamed(std::string_view name) {
    // The watched field may repeat, so it has no place in the table.
    if (name == kWatchedField) {
        return kWatched;
    }
    for (unsigned index = 0; index < kFieldCount; ++index) {
        if (name == kFieldNames[index]) {
            return static_cast<FieldIndex>(index);
        }
    }
    return kOtherField;
}

bool MakeEntry(const EntryText& text, const EntryOrigin& origin, ReportNames& names, Entry& entry) {
    const auto kind = text.Value(kEvent) ? ParseEntryKind(*text.Value(kEvent)) : std::nullopt;
    const auto computer = text.Value(kComputer);
    if (text.repeated || !kind || !computer) {
        return false;
    }
    entry.kind = *kind;
    entry.computer = names.computers.Intern(*computer);
    entry.origin = origin;
    // The boot of the origin stands unless the entry names its own below.
    entry.boot = origin.bootId;
    const auto time = EventTime(text, origin.realtime);
    if (!time || !TakeOptional(text, kMonitor, ParseId128, entry.monitor) ||
        !TakeOptional(text, kBoot, ParseId128, entry.boot)) {
        return false;
    }
    entry.time = *time;
    switch (entry.kind) {
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Unwatched:
            return TakeInstance(text, names, entry);
        case EntryKind::Watch:
            return TakeWatch(text, names, entry);
        case EntryKind::Checkpoint:
        case EntryKind::End:
            break;
    }
    return true;
}

}  // namespace tarnweld::report
