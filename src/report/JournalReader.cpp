#include "report/JournalReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>
#include <vector>

#include <systemd/sd-journal.h>

#include "events/EventModel.h"
#include "report/EntryFields.h"
#include "report/JournalFileCheck.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

using namespace events;

constexpr std::size_t kProgressEvery = 4096;
constexpr std::uint64_t kMicros = 1000000;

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

EntryOrigin OriginOf(sd_journal* journal) {
    EntryOrigin origin;
    sd_id128_t boot{};
    if (sd_journal_get_monotonic_usec(journal, &origin.monotonic, &boot) >= 0) {
        std::memcpy(origin.bootId.data(), boot.bytes, sizeof boot.bytes);
    } else {
        origin.monotonic = 0;
    }
    sd_journal_get_realtime_usec(journal, &origin.realtime);
    return origin;
}

// The fields an entry may give once, by the index of their bit in EntryText::given.
enum FieldIndex : unsigned {
    kEvent,
    kComputer,
    kMonitor,
    kTime,
    kBoot,
    kProgram,
    kPid,
    kProcessStart,
    kRunSeconds,
    kUid,
    kUser,
    kSession,
    kInterval,
    kVersion,
    kTransport,
    kExecutable,
    kSenderUid,
    kSourceTime,
    kFieldCount
};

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

// An entry's fields as the journal hands them over. A value stays valid only until the next
// field is read (a compressed one lives in a buffer the next one reuses), so each is copied.
struct EntryText {
    std::array<std::string, kFieldCount> values;
    unsigned given = 0;
    bool repeated = false;
    std::vector<std::string> watched;

    bool Has(FieldIndex field) const { return (given >> field & 1U) != 0; }
    std::optional<std::string_view> Value(FieldIndex field) const {
        return Has(field) ? std::optional<std::string_view>(values[field]) : std::nullopt;
    }

    // A field's name ends at its first '=': names hold none, so it is found once and compared
    // whole, most names turned away by their length alone.
    void Take(std::string_view field) {
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        const std::string_view name = field.substr(0, equals);
        const std::string_view value = field.substr(equals + 1);
        if (name == kWatchedField) {
            watched.emplace_back(value);
            return;
        }
        for (unsigned index = 0; index < kFieldCount; ++index) {
            if (name == kFieldNames[index]) {
                repeated = repeated || Has(static_cast<FieldIndex>(index));
                given |= 1U << index;
                values[index].assign(value);
                return;
            }
        }
    }
};

// A field that may be left out, but must be what the monitor writes when given.
template <typename Value, typename Parse>
bool TakeOptional(const EntryText& text, FieldIndex field, const Parse& parse, Value& into) {
    if (!text.Has(field)) {
        return true;
    }
    const auto value = parse(text.values[field]);
    if (value) {
        into = *value;
    }
    return value.has_value();
}

std::optional<Seconds> EventTime(const EntryText& text, std::uint64_t realtime) {
    if (text.Has(kTime)) {
        return ParseNumber63(text.values[kTime]);
    }
    // Entries of monitors that wrote no time of their own: the sender's time where the journal
    // kept it, else when the journal took the entry in.
    const auto source =
        text.Has(kSourceTime) ? ParseNumber63(text.values[kSourceTime]) : std::nullopt;
    return static_cast<Seconds>(source.value_or(static_cast<std::int64_t>(realtime)) /
                                static_cast<std::int64_t>(kMicros));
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
    for (const std::string& name : text.watched) {
        if (name.empty()) {
            return false;
        }
        entry.watched.push_back(names.programs.Intern(name));
    }
    if (const auto version = text.Value(kVersion)) {
        entry.version.assign(*version);
    }
    return TakeOptional(text, kInterval, ParseNumber32, entry.intervalMs);
}

// Whether the entry can be used, made from its fields.
bool MakeEntry(sd_journal* journal, const EntryText& text, ReportNames& names, Entry& entry) {
    std::uint64_t realtime = 0;
    const auto kind = text.Value(kEvent) ? ParseEntryKind(*text.Value(kEvent)) : std::nullopt;
    const auto computer = text.Value(kComputer);
    if (text.repeated || !kind || !computer ||
        sd_journal_get_realtime_usec(journal, &realtime) < 0) {
        return false;
    }
    entry.kind = *kind;
    entry.computer = names.computers.Intern(*computer);
    sd_id128_t journalBoot{};
    std::uint64_t monotonic = 0;
    if (sd_journal_get_monotonic_usec(journal, &monotonic, &journalBoot) >= 0) {
        std::memcpy(entry.origin.bootId.data(), journalBoot.bytes, sizeof journalBoot.bytes);
        entry.origin.monotonic = monotonic;
    }
    entry.origin.realtime = realtime;
    entry.boot = entry.origin.bootId;
    const auto time = EventTime(text, realtime);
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

std::string Match(std::string_view event) {
    std::string match(kEventField);
    match += '=';
    match += event;
    return match;
}

int OpenFiles(const std::vector<std::string>& files, sd_journal*& opened) {
    std::vector<const char*> paths;
    for (const std::string& file : files) {
        paths.push_back(file.c_str());
    }
    paths.push_back(nullptr);
    return sd_journal_open_files(&opened, paths.data(), 0);
}

// The files worth reading, with what is wrong with each of the others and those read in part.
std::vector<std::string> CheckedFiles(const std::vector<std::string>& files,
                                      std::vector<SourceProblem>& problems) {
    std::vector<std::string> readable;
    for (const std::string& file : files) {
        const auto fault = CheckJournalFile(file);
        if (fault) {
            problems.push_back({text::EscapedText(file), fault->reason});
        }
        if (!fault || fault->readInPart) {
            readable.push_back(file);
        }
    }
    return readable;
}

// At the head, or where the entry after the cursor will be next; the entry the cursor names
// is passed over when it is still there.
void SeekStart(sd_journal* journal, const std::string& cursor) {
    if (cursor.empty() || sd_journal_seek_cursor(journal, cursor.c_str()) < 0) {
        sd_journal_seek_head(journal);
        return;
    }
    if (sd_journal_next(journal) > 0 && sd_journal_test_cursor(journal, cursor.c_str()) <= 0) {
        sd_journal_previous(journal);
    }
}

}  // namespace

void JournalReader::Closer::operator()(sd_journal* opened) const {
    sd_journal_close(opened);
}

std::optional<JournalReader> JournalReader::Open(const JournalChoice& choice, SenderTrust trust,
                                                 std::string& error) {
    sd_journal* opened = nullptr;
    std::vector<SourceProblem> problems;
    int result = 0;
    if (choice.directory || !choice.files.empty()) {
        const auto listed =
            choice.directory ? JournalFilesIn(*choice.directory, error) : choice.files;
        if (!listed) {
            return std::nullopt;
        }
        const std::vector<std::string> files = CheckedFiles(*listed, problems);
        // Nothing to read is an empty journal, not a failure: the problems say why.
        if (files.empty()) {
            return JournalReader(nullptr, std::move(trust), std::move(problems));
        }
        result = OpenFiles(files, opened);
    } else {
        result = sd_journal_open(&opened, 0);
    }
    if (result < 0) {
        error = std::strerror(-result);
        return std::nullopt;
    }
    JournalReader reader(opened, std::move(trust), std::move(problems));
    for (const std::string_view event :
         {kStartEvent, kStopEvent, kWatchEvent, kCheckpointEvent, kUnwatchedEvent, kEndEvent}) {
        const std::string match = Match(event);
        result = sd_journal_add_match(opened, match.data(), match.size());
        if (result < 0) {
            error = std::strerror(-result);
            return std::nullopt;
        }
    }
    return reader;
}

ReadCounts JournalReader::Read(ReportNames& names, const EntrySink& entries,
                               const ProgressSink& progress) {
    ReadCounts counts;
    counts.problems = fileProblems;
    sd_journal* const j = journal.get();
    if (j == nullptr) {
        return counts;
    }
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    sd_journal_get_cutoff_realtime_usec(j, &first, &last);
    const double span = last > first ? static_cast<double>(last - first) : 1.0;
    EntryText text;
    SeekStart(j, resumeAfter);
    int next = 0;
    while ((next = sd_journal_next(j)) > 0) {
        ++counts.entries;
        text.given = 0;
        text.repeated = false;
        text.watched.clear();
        const void* data = nullptr;
        std::size_t length = 0;
        std::uint64_t fieldsHash = 0;
        sd_journal_restart_data(j);
        while (sd_journal_enumerate_data(j, &data, &length) > 0) {
            const std::string_view field(static_cast<const char*>(data), length);
            fieldsHash ^= met ? FieldHash(field) : 0;
            text.Take(field);
        }
        if (const auto distrust = senders.Distrust(text.Value(kTransport), text.Value(kExecutable),
                                                   text.Value(kSenderUid))) {
            ++counts.untrusted[*distrust];
            if (met) {
                met({EntryFate::Untrusted, OriginOf(j), fieldsHash, *distrust, nullptr});
            }
            continue;
        }
        Entry entry;
        if (MakeEntry(j, text, names, entry)) {
            entries(entry);
            if (met) {
                met({EntryFate::Used, entry.origin, fieldsHash, {}, &entry});
            }
        } else {
            ++counts.unusable;
            if (met) {
                met({EntryFate::Unusable, OriginOf(j), fieldsHash, {}, nullptr});
            }
        }
        if (counts.entries % kProgressEvery == 0) {
            std::uint64_t reached = first;
            sd_journal_get_realtime_usec(j, &reached);
            progress(static_cast<double>(reached - std::min(reached, first)) / span,
                     counts.entries);
        }
    }
    lastCursor = resumeAfter;
    if (char* cursor = nullptr; sd_journal_get_cursor(j, &cursor) >= 0) {
        lastCursor = cursor;
        std::free(cursor);
    }
    if (next < 0) {
        counts.problems.push_back(
            {"the journal", std::string("reading stopped early: ") + std::strerror(-next)});
    }
    return counts;
}

}  // namespace tarnweld::report
