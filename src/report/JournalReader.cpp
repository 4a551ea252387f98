#include "report/JournalReader.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <vector>

#include <systemd/sd-journal.h>

#include "events/EventModel.h"
#include "report/EntryFields.h"

namespace tarnweld::report {
namespace {

using namespace events;

constexpr std::size_t kProgressEvery = 4096;
constexpr std::string_view kFieldPrefix = "TARNWELD_";

// A quick hash of a field's bytes, eight at a time: entries that differ in any field differ in
// the exclusive or of their fields' hashes, but for a chance that no entry meets by accident.
std::uint64_t FieldHash(std::string_view field) {
    constexpr std::uint64_t kMultiplier = 0x9E3779B97F4A7C15ULL;
    std::uint64_t hash = field.size() * kMultiplier;
    std::size_t at = 0;
    for (; at + 8 <= field.size(); at += 8) {
        std::uint64_t word = 0;
        std::memcpy(&word, field.data() + at, 8);
        hash = (hash ^ word) * kMultiplier;
        hash ^= hash >> 29;
    }
    std::uint64_t tail = 0;
    std::memcpy(&tail, field.data() + at, field.size() - at);
    hash = (hash ^ tail) * kMultiplier;
    return hash ^ (hash >> 32);
}

std::string Match(std::string_view event) {
    std::string match(kEventField);
    match += '=';
    match += event;
    return match;
}

// The names of one kind (computers or programs): interned, and whether each passes its filter,
// decided once for each name.
class NameSide {
public:
    NameSide(const NameFilter& wanted, NameTable& names) : filter(wanted), table(names) {}

    bool Passes(std::string_view name, NameId& id) {
        // A source's entries mostly name the computer of the one before.
        if (last < passes.size() && table.Name(last) == name) {
            id = last;
            return passes[id];
        }
        id = table.Intern(name);
        last = id;
        // The table may hold names that an earlier reading interned.
        while (passes.size() <= id) {
            passes.push_back(filter.Passes(table.Name(static_cast<NameId>(passes.size()))));
        }
        return passes[id];
    }

private:
    const NameFilter& filter;
    NameTable& table;
    std::vector<bool> passes;
    NameId last = 0;
};

void ReadOrigin(sd_journal* journal, std::uint64_t realtime, EntryOrigin& origin) {
    sd_id128_t boot{};
    std::uint64_t monotonic = 0;
    if (sd_journal_get_monotonic_usec(journal, &monotonic, &boot) >= 0) {
        std::memcpy(origin.bootId.data(), boot.bytes, sizeof boot.bytes);
        origin.monotonic = monotonic;
    }
    origin.realtime = realtime;
}

// The fields the report needs, each used as it is met in one pass over the entry's fields: a
// compressed value lives in a buffer that the next field reuses.
struct EntryFieldValues {
    std::optional<EventKind> kind;
    std::optional<std::uint32_t> pid;
    std::optional<std::uint32_t> runSeconds;
    bool hasProgram = false;
    bool hasComputer = false;
    bool passes = true;
};

void TakeField(std::string_view field, NameSide& computers, NameSide& programs,
               EntryFieldValues& values, Event& event) {
    if (!field.starts_with(kFieldPrefix)) {
        return;
    }
    if (const auto kind = FieldValue(field, kEventField)) {
        values.kind = ParseEventKind(*kind);
    } else if (const auto pid = FieldValue(field, kPidField)) {
        values.pid = ParsePid(*pid);
    } else if (const auto run = FieldValue(field, kRunSecondsField)) {
        values.runSeconds = ParseRunSeconds(*run);
    } else if (const auto program = FieldValue(field, kProgramField)) {
        values.hasProgram = !program->empty();
        values.passes = programs.Passes(*program, event.program) && values.passes;
    } else if (const auto computer = FieldValue(field, kComputerField)) {
        values.hasComputer = true;
        values.passes = computers.Passes(*computer, event.computer) && values.passes;
    }
}

// Reads the entry the journal stands at; fieldsHash tells entries with the same fields apart
// from others, as the journal itself does when it meets one entry in two files.
EntryUse ReadEntry(sd_journal* journal, NameSide& computers, NameSide& programs, Event& event,
                   std::uint64_t& fieldsHash) {
    EntryFieldValues values;
    const void* data = nullptr;
    std::size_t length = 0;
    fieldsHash = 0;
    sd_journal_restart_data(journal);
    while (sd_journal_enumerate_data(journal, &data, &length) > 0) {
        const std::string_view field(static_cast<const char*>(data), length);
        fieldsHash ^= FieldHash(field);
        TakeField(field, computers, programs, values, event);
    }
    std::uint64_t realtime = 0;
    if (sd_journal_get_realtime_usec(journal, &realtime) < 0) {
        return EntryUse::Unusable;
    }
    ReadOrigin(journal, realtime, event.origin);
    if (!values.kind || !values.pid || !values.hasProgram || !values.hasComputer) {
        return EntryUse::Unusable;
    }
    event.isStart = *values.kind == EventKind::Start;
    event.pid = *values.pid;
    event.time = static_cast<Seconds>(realtime / 1000000);
    if (!event.isStart) {
        if (!values.runSeconds || *values.runSeconds > event.time) {
            return EntryUse::Unusable;
        }
        event.runSeconds = *values.runSeconds;
    }
    return values.passes ? EntryUse::Kept : EntryUse::Filtered;
}

}  // namespace

void JournalReader::Closer::operator()(sd_journal* opened) const {
    sd_journal_close(opened);
}

std::optional<JournalReader> JournalReader::Open(const JournalChoice& choice, std::string& error) {
    sd_journal* opened = nullptr;
    int result = 0;
    if (choice.directory) {
        result = sd_journal_open_directory(&opened, choice.directory->c_str(), 0);
    } else if (!choice.files.empty()) {
        std::vector<const char*> paths;
        for (const std::string& file : choice.files) {
            paths.push_back(file.c_str());
        }
        paths.push_back(nullptr);
        result = sd_journal_open_files(&opened, paths.data(), 0);
    } else {
        result = sd_journal_open(&opened, 0);
    }
    if (result < 0) {
        error = std::strerror(-result);
        return std::nullopt;
    }
    JournalReader reader(opened);
    for (const std::string_view event : {kStartEvent, kStopEvent}) {
        const std::string match = Match(event);
        result = sd_journal_add_match(opened, match.data(), match.size());
        if (result < 0) {
            error = std::strerror(-result);
            return std::nullopt;
        }
    }
    return reader;
}

int JournalReader::ReadEntries(const NameFilter& computerFilter, const NameFilter& programFilter,
                               NameTable& computers, NameTable& programs, const EntrySink& entries,
                               const ProgressSink& progress) {
    sd_journal* const j = journal.get();
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    sd_journal_get_cutoff_realtime_usec(j, &first, &last);
    const double span = last > first ? static_cast<double>(last - first) : 1.0;
    NameSide computerSide(computerFilter, computers);
    NameSide programSide(programFilter, programs);
    std::size_t read = 0;
    sd_journal_seek_head(j);
    int next = 0;
    while ((next = sd_journal_next(j)) > 0) {
        JournalEntry entry;
        entry.use = ReadEntry(j, computerSide, programSide, entry.event, entry.fieldsHash);
        entries(entry);
        if (++read % kProgressEvery == 0) {
            std::uint64_t reached = first;
            sd_journal_get_realtime_usec(j, &reached);
            progress(static_cast<double>(reached - std::min(reached, first)) / span, read);
        }
    }
    return next < 0 ? next : 0;
}

ReadCounts JournalReader::Read(const NameFilter& computerFilter, const NameFilter& programFilter,
                               NameTable& computers, NameTable& programs, const EventSink& events,
                               const ProgressSink& progress) {
    ReadCounts counts;
    counts.failure = ReadEntries(
        computerFilter, programFilter, computers, programs,
        [&](const JournalEntry& entry) { counts.Count(entry, events); }, progress);
    return counts;
}

void ReadCounts::Count(const JournalEntry& entry, const JournalReader::EventSink& events) {
    ++entries;
    unusable += entry.use == EntryUse::Unusable ? 1 : 0;
    if (entry.use == EntryUse::Kept) {
        events(entry.event);
    }
}

}  // namespace tarnweld::report
