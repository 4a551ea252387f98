/*
 * Turns exported Windows event XML into entries for the report. Read loads each path whole and
 * takes one record at a time from the XML reader; MakeEntry sets the fields common to all kinds,
 * then TakeInstance or TakeMonitor fills in the rest from the record's strings by position. Usable
 * entries stay in memory until every path has been read, and only then are they sorted and handed
 * over. A record that cannot be used is counted and an input that cannot be read becomes a
 * problem, and neither stops the others.
 */
#include "report/WindowsEventReader.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <tuple>

#include "events/EventModel.h"
#include "report/EntryFields.h"
#include "report/ReportSystem.h"
#include "report/WindowsEventXml.h"
#include "text/CaseFold.h"
#include "text/EscapedText.h"

namespace tarnweld::report {

namespace {

using namespace events;

constexpr std::string_view kProviderKey = "tarnweld";
constexpr std::size_t kLogStrings = 5;        // what every start and stop has carried
constexpr std::size_t kInstanceStrings = 13;  // with the strings for machines
// Each minimum is one more than the highest index read: boot is strings[4], a watch's names are
// strings[8]. Reading a later string means raising it.
constexpr std::size_t kMonitorStrings = 5;
constexpr std::size_t kWatchStrings = 9;
constexpr std::int64_t kMicrosPerSecond = 1000000;

struct FileCloser {
    void operator()(std::FILE* file) const { std::fclose(file); }
};

// The whole text of a file, or of standard input for "-"; nullopt and the reason in error.
std::optional<std::string> WholeText(const std::string& path, std::string& error) {
    // Owns only a file opened here. For "-" it stays empty, so standard input is not closed on
    // return.
    std::unique_ptr<std::FILE, FileCloser> opened;
    std::FILE* file = BinaryStandardInput();
    if (path != "-") {
        opened.reset(std::fopen(path.c_str(), "rb"));
        file = opened.get();
        if (file == nullptr) {
            error = std::strerror(errno);
            return std::nullopt;
        }
    }
    std::string text;
    char buffer[1 << 16];
    for (std::size_t got; (got = std::fread(buffer, 1, sizeof buffer, file)) > 0;) {
        text.append(buffer, got);
    }
    // A read of zero bytes means the end or a failure alike; after a failure the text gathered so
    // far is dropped rather than passed on cut short.
    if (std::ferror(file) != 0) {
        error = std::strerror(errno);
        return std::nullopt;
    }
    return text;
}

// 128 bits that stand for a name: where a copy of an event comes from, with its record id.
Id128 IdOfName(std::string_view name) {
    Id128 id{};
    // Two 64-bit FNV-1a hashes over the same bytes. Each step maps different states to different
    // states, so with different starting values the halves never become equal.
    std::uint64_t halves[2] = {0xcbf29ce484222325ULL, 0x84222325cbf29ce4ULL};
    for (const char c : name) {
        for (std::uint64_t& half : halves) {
            half = (half ^ static_cast<unsigned char>(c)) * 0x100000001b3ULL;
        }
    }
    // Lowest byte first, by shifts, so the id does not depend on the machine's byte order: id[10]
    // is bits 16 to 23 of the second half.
    for (std::size_t index = 0; index < id.size(); ++index) {
        id[index] = static_cast<std::uint8_t>(halves[index / 8] >> (8 * (index % 8)));
    }
    return id;
}

std::optional<EntryKind> KindOf(std::uint32_t id) {
    switch (id) {
        case kStartEventId:
            return EntryKind::Start;
        case kStopEventId:
            return EntryKind::Stop;
        case kWatchEventId:
            return EntryKind::Watch;
        case kCheckpointEventId:
            return EntryKind::Checkpoint;
        case kUnwatchedEventId:
            return EntryKind::Unwatched;
        case kEndEventId:
            return EntryKind::End;
        default:
            return std::nullopt;
    }
}

// A string the monitor writes as "-" where it knew nothing: nullopt then.
std::optional<std::string_view> Known(const std::string& value) {
    return value == kUnknownString ? std::nullopt : std::optional<std::string_view>(value);
}

// A known value must be what the monitor writes.
template <typename Value, typename Parse>
bool TakeKnown(const std::string& value, const Parse& parse, std::optional<Value>& into) {
    // "-" succeeds and leaves the target as it was; a value that does not parse fails the whole
    // record.
    const auto known = Known(value);
    if (!known) {
        return true;
    }
    into = parse(*known);
    return into.has_value();
}

// The monitor's own time, boot and run, where the event carries them: strings from "first".
bool TakeMonitorStrings(const std::vector<std::string>& strings, std::size_t first, Entry& entry) {
    std::optional<Id128> monitor;
    std::optional<std::int64_t> time;
    std::optional<Id128> boot;
    if (!TakeKnown(strings[first], ParseId128, monitor) ||
        !TakeKnown(strings[first + 1], ParseNumber63, time) ||
        !TakeKnown(strings[first + 2], ParseId128, boot)) {
        return false;
    }
    // Reached only when all three parsed, so a failure leaves the entry untouched. An unknown
    // monitor or boot becomes the zero id, while an unknown time keeps the one MakeEntry took from
    // the event, which must therefore be set first.
    entry.monitor = monitor.value_or(Id128{});
    entry.time = time.value_or(entry.time);
    entry.boot = boot.value_or(Id128{});
    return true;
}

bool TakeInstance(const std::vector<std::string>& strings, ReportNames& names, Entry& entry) {
    if (strings.size() < kLogStrings) {
        return false;
    }
    // The number of strings alone picks the layout. With 5 to 12 of them the program and computer
    // are strings[0] and strings[2], and the entry keeps the event's own time; pid and seconds
    // have the same place in both.
    const bool forMachines = strings.size() >= kInstanceStrings;
    const std::string& program = forMachines ? strings[5] : strings[0];
    const std::string& computer = forMachines ? strings[6] : strings[2];
    const auto pid = ParsePid(strings[1]);
    const auto seconds = ParseNumber63(strings[3]);
    if (program.empty() || computer.empty() || !pid || !seconds) {
        return false;
    }
    entry.program = names.programs.Intern(program);
    entry.computer = names.computers.Intern(computer);
    entry.pid = *pid;
    if (forMachines) {
        // Parsed for every kind, so a malformed session refuses a stop too, but kept only for a
        // start.
        std::optional<std::uint32_t> session;
        if (!TakeMonitorStrings(strings, 7, entry) ||
            !TakeKnown(strings[10], ParseNumber63, entry.processStart) ||
            !TakeKnown(strings[12], ParseNumber32, session)) {
            return false;
        }
        if (entry.kind == EntryKind::Start) {
            entry.session = session;
            if (const auto user = Known(strings[11]); user && !user->empty()) {
                entry.user = names.users.Intern(*user);
            }
        }
    }
    // Must come after TakeMonitorStrings, which may replace entry.time. At time 1000 a run of 1000
    // seconds is accepted and one of 1001 refused.
    if (entry.kind != EntryKind::Start) {
        // Nothing ran before 1970.
        if (*seconds > entry.time) {
            return false;
        }
        entry.runSeconds = static_cast<std::uint64_t>(*seconds);
    }
    return true;
}

bool TakeMonitor(const std::vector<std::string>& strings, ReportNames& names, Entry& entry) {
    const std::size_t needed = entry.kind == EntryKind::Watch ? kWatchStrings : kMonitorStrings;
    // The size test comes first because the other two index into the strings.
    if (strings.size() < needed || strings[1].empty() || !TakeMonitorStrings(strings, 2, entry)) {
        return false;
    }
    entry.computer = names.computers.Intern(strings[1]);
    if (entry.kind != EntryKind::Watch) {
        return true;
    }
    std::optional<std::uint32_t> interval;
    if (!TakeKnown(strings[5], ParseNumber32, interval)) {
        return false;
    }
    entry.intervalMs = interval.value_or(0);
    if (const auto version = Known(strings[6])) {
        entry.version.assign(*version);
    }
    std::string_view watched = strings[8];
    // One name per line: "a\nb" gives two names and a final newline adds none, but an empty line,
    // as in "a\n\nb", refuses the record. An empty string gives an empty list.
    while (!watched.empty()) {
        const std::size_t end = std::min(watched.find('\n'), watched.size());
        if (end == 0) {
            return false;
        }
        entry.watched.push_back(names.programs.Intern(watched.substr(0, end)));
        watched.remove_prefix(std::min(end + 1, watched.size()));
    }
    return true;
}

// Whether the event can be used, made into an entry.
bool MakeEntry(const WindowsEventRecord& record, ReportNames& names, Entry& entry) {
    const auto kind = record.eventId ? KindOf(*record.eventId) : std::nullopt;
    if (!kind || !record.timeCreated || *record.timeCreated < 0) {
        return false;
    }
    // Set before the strings are read, since both readers branch on the kind.
    entry.kind = *kind;
    // Whole seconds, so 1999999 microseconds become 1; origin.realtime keeps them all.
    entry.time = *record.timeCreated / kMicrosPerSecond;
    entry.origin.bootId = IdOfName(record.computer);
    entry.origin.monotonic = record.recordId.value_or(0);
    entry.origin.realtime = static_cast<std::uint64_t>(*record.timeCreated);
    switch (entry.kind) {
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Unwatched:
            return TakeInstance(record.strings, names, entry);
        case EntryKind::Watch:
        case EntryKind::Checkpoint:
        case EntryKind::End:
            break;
    }
    return TakeMonitor(record.strings, names, entry);
}

bool IsTarnweld(std::string_view provider) {
    std::string key;
    text::FoldCase(provider, key);
    return key == kProviderKey;
}

}  // namespace

// Get-WinEvent lists the newest first and exports may come in any order: the entries are handed
// over by time, each computer's in the order its event log numbered them.
ReadCounts WindowsEventReader::Read(ReportNames& names, const EntrySink& entries,
                                    const ProgressSink& progress) {
    ReadCounts counts;
    std::vector<Entry> gathered;
    for (std::size_t index = 0; index < paths.size(); ++index) {
        const std::string& path = paths[index];
        const std::string named = path == "-" ? "standard input" : text::EscapedText(path);
        std::string error;
        const auto text = WholeText(path, error);
        if (!text) {
            counts.problems.push_back({named, error});
            continue;
        }
        const WindowsEventXmlResult read =
            ReadWindowsEventXml(*text, [&](const WindowsEventRecord& record) {
                if (!IsTarnweld(record.provider)) {
                    return;
                }
                // Counts unusable records too, so unusable is a part of entries and not an
                // addition to it.
                ++counts.entries;
                Entry entry;
                if (MakeEntry(record, names, entry)) {
                    gathered.push_back(std::move(entry));
                } else {
                    ++counts.unusable;
                }
            });
        if (read.error) {
            // Entries gathered before the error are kept.
            counts.problems.push_back({named, "not well-formed XML: " + *read.error});
        }
        progress(static_cast<double>(index + 1) / static_cast<double>(paths.size()),
                 counts.entries);
    }
    // Times are whole seconds, so ties are common: records 7 and 5 of one computer in the same
    // second come out as 5, 7. Those without a record id all carry 0 and, being otherwise equal,
    // stay in the order they were read.
    std::stable_sort(gathered.begin(), gathered.end(), [](const Entry& a, const Entry& b) {
        return std::tie(a.time, a.origin.bootId, a.origin.monotonic) <
               std::tie(b.time, b.origin.bootId, b.origin.monotonic);
    });
    for (const Entry& entry : gathered) {
        entries(entry);
    }
    return counts;
}

}  // namespace tarnweld::report
