#include "report/ParallelReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <functional>
#include <new>
#include <numeric>
#include <queue>
#include <string_view>
#include <utility>

#include "report/EntrySpool.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

constexpr int kProgressEveryMs = 200;

// What the reading processes have done so far, in memory they share with this one.
struct SharedProgress {
    std::atomic<std::uint64_t> entries{0};
    std::atomic<std::uint64_t> bytes{0};
};

class SharedProgressMapping {
public:
    SharedProgressMapping() {
        void* const mapped = mmap(nullptr, sizeof(SharedProgress), PROT_READ | PROT_WRITE,
                                  MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (mapped != MAP_FAILED) {
            shared = new (mapped) SharedProgress;
        }
    }
    ~SharedProgressMapping() {
        if (shared != &fallback) {
            shared->~SharedProgress();
            munmap(shared, sizeof(SharedProgress));
        }
    }
    SharedProgressMapping(const SharedProgressMapping&) = delete;
    SharedProgressMapping& operator=(const SharedProgressMapping&) = delete;

    SharedProgress& Get() { return *shared; }

private:
    SharedProgress fallback;
    SharedProgress* shared = &fallback;
};

// The record a reading process leaves after its events: what it read, from which stretch of
// its spool each source's events come, and the names its events refer to by number.
struct Segment {
    std::uint64_t source = 0;
    off_t offset = 0;
    std::uint64_t entries = 0;
};

struct WorkerRecord {
    int failure = 0;
    std::string error;
    std::vector<Segment> segments;
    std::vector<std::string> computers;
    std::vector<std::string> programs;
};

template <typename Value>
void Put(std::string& out, Value value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, std::string_view text) {
    Put<std::uint64_t>(out, text.size());
    out += text;
}

void PutNames(std::string& out, const NameTable& names) {
    Put<std::uint64_t>(out, names.Size());
    for (NameId id = 0; id < names.Size(); ++id) {
        PutText(out, names.Name(id));
    }
}

class RecordReader {
public:
    explicit RecordReader(std::string_view bytes) : data(bytes) {}

    template <typename Value>
    Value Get() {
        Value value{};
        if (data.size() - at < sizeof value) {
            good = false;
            return value;
        }
        std::memcpy(&value, data.data() + at, sizeof value);
        at += sizeof value;
        return value;
    }
    std::string GetText() {
        const auto size = Get<std::uint64_t>();
        if (!good || data.size() - at < size) {
            good = false;
            return {};
        }
        std::string text(data.substr(at, size));
        at += size;
        return text;
    }
    std::vector<std::string> GetNames() {
        std::vector<std::string> names;
        for (auto count = Get<std::uint64_t>(); good && count > 0; --count) {
            names.push_back(GetText());
        }
        return names;
    }
    bool Good() const { return good; }

private:
    std::string_view data;
    std::size_t at = 0;
    bool good = true;
};

std::string Record(int failure, const std::string& error, const std::vector<Segment>& segments,
                   const NameTable& computers, const NameTable& programs) {
    std::string out;
    Put<std::int64_t>(out, failure);
    PutText(out, error);
    Put<std::uint64_t>(out, segments.size());
    for (const Segment& segment : segments) {
        Put(out, segment);
    }
    PutNames(out, computers);
    PutNames(out, programs);
    return out;
}

std::optional<WorkerRecord> ReadRecord(const EntrySpool& spool) {
    const auto size = spool.Size();
    off_t at = 0;
    if (!size || *size < static_cast<off_t>(sizeof at) ||
        !spool.ReadAt(*size - static_cast<off_t>(sizeof at), &at, sizeof at) || at < 0 ||
        at > *size - static_cast<off_t>(sizeof at)) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(*size - static_cast<off_t>(sizeof at) - at), '\0');
    if (!spool.ReadAt(at, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    RecordReader reader(bytes);
    WorkerRecord record;
    record.failure = static_cast<int>(reader.Get<std::int64_t>());
    record.error = reader.GetText();
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        record.segments.push_back(reader.Get<Segment>());
    }
    record.computers = reader.GetNames();
    record.programs = reader.GetNames();
    return reader.Good() ? std::optional(std::move(record)) : std::nullopt;
}

std::string FilesNamed(const JournalSource& source) {
    std::string named = source.files.size() == 1 ? "the journal file" : "the journal files";
    for (const std::string& file : source.files) {
        named += ' ' + text::EscapedText(file);
    }
    return named;
}

struct Filters {
    const NameFilter& computers;
    const NameFilter& programs;
};

// One reading process's share: each of its sources through a handle of its own, the events
// entries spooled, the record after them. False when the spool cannot take them.
bool ReadShare(const std::vector<JournalSource>& sources, const std::vector<std::size_t>& share,
               const Filters& filters, EntrySpool& spool, SharedProgress& shared,
               const std::function<void()>& tick) {
    NameTable computers;
    NameTable programs;
    int failure = 0;
    std::string error;
    std::vector<Segment> segments;
    bool written = true;
    for (const std::size_t index : share) {
        const JournalSource& source = sources[index];
        auto reader = JournalReader::Open(JournalChoice{std::nullopt, source.files}, error);
        if (!reader) {
            error = "cannot open " + FilesNamed(source) + ": " + error;
            break;
        }
        Segment segment{index, spool.Written(), 0};
        std::uint64_t entriesShown = 0;
        std::uint64_t bytesShown = 0;
        const auto show = [&](double done, std::size_t entries) {
            const auto bytes = static_cast<std::uint64_t>(done * static_cast<double>(source.bytes));
            shared.entries += entries - std::min<std::uint64_t>(entries, entriesShown);
            shared.bytes += bytes - std::min(bytes, bytesShown);
            entriesShown = std::max<std::uint64_t>(entriesShown, entries);
            bytesShown = std::max(bytesShown, bytes);
            tick();
        };
        failure = reader->ReadEntries(
            filters.computers, filters.programs, computers, programs,
            [&](const JournalEntry& entry) {
                written = spool.AppendEntry(entry) && written;
                ++segment.entries;
            },
            show);
        show(1.0, segment.entries);
        segments.push_back(segment);
        if (failure < 0) {
            break;
        }
    }
    const off_t at = spool.Written();
    const std::string record = Record(failure, error, segments, computers, programs);
    return spool.Append(record.data(), record.size()) && spool.Append(&at, sizeof at) &&
           spool.Flush() && written;
}

// The sources spread over the processes, the largest first, each to the one with the least.
std::vector<std::vector<std::size_t>> Shares(const std::vector<JournalSource>& sources,
                                             unsigned jobs) {
    std::vector<std::size_t> order(sources.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return sources[a].bytes > sources[b].bytes;
    });
    const std::size_t processes =
        std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(1, sources.size()));
    std::vector<std::vector<std::size_t>> shares(processes);
    std::vector<std::uint64_t> load(processes, 0);
    for (const std::size_t index : order) {
        const auto least =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        shares[least].push_back(index);
        load[least] += sources[index].bytes + 1;
    }
    for (auto& share : shares) {
        std::sort(share.begin(), share.end());
    }
    return shares;
}

std::string EndedHow(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("was ended by signal ") + strsignal(WTERMSIG(status));
    }
    return "could not write its temporary file";
}

// Runs the shares in processes of their own, showing progress until all have ended.
bool RunProcesses(const std::vector<JournalSource>& sources,
                  const std::vector<std::vector<std::size_t>>& shares, const Filters& filters,
                  std::vector<EntrySpool>& spools, SharedProgress& shared,
                  const std::function<void()>& tick, std::string& error) {
    int ended[2];
    if (pipe2(ended, O_CLOEXEC) != 0) {
        error = std::string("cannot start reading processes: ") + std::strerror(errno);
        return false;
    }
    std::vector<pid_t> started;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ended[0]);
            const bool done = ReadShare(sources, shares[i], filters, spools[i], shared, [] {});
            _exit(done ? 0 : 1);
        }
        if (pid < 0) {
            error = std::string("cannot start reading processes: ") + std::strerror(errno);
            break;
        }
        started.push_back(pid);
    }
    close(ended[1]);
    for (const pid_t pid : started) {
        if (!error.empty()) {
            kill(pid, SIGTERM);
        }
    }
    // The pipe ends when the last process that holds it has ended.
    pollfd watch{ended[0], POLLIN, 0};
    for (int ready = 0; ready == 0 || (ready < 0 && errno == EINTR);) {
        ready = poll(&watch, 1, kProgressEveryMs);
        tick();
    }
    close(ended[0]);
    for (const pid_t pid : started) {
        int status = 0;
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            error = "a reading process " + EndedHow(status);
        }
    }
    return error.empty();
}

// Entries in the order one read of every file would give them: by the clock of their boot
// where two come from the same boot, else by the wall clock.
bool Before(const EntryOrigin& a, const EntryOrigin& b) {
    if (a.bootId == b.bootId && a.monotonic != b.monotonic) {
        return a.monotonic < b.monotonic;
    }
    return a.realtime < b.realtime;
}

// The same entry in another source's file, which one read of every file meets once.
bool SameEntry(const JournalEntry& a, const JournalEntry& b) {
    return a.event.origin == b.event.origin && a.fieldsHash == b.fieldsHash;
}

struct Stream {
    SpoolCursor cursor;
    const std::vector<NameId>* computers;
    const std::vector<NameId>* programs;
    JournalEntry head;

    bool Advance() {
        if (!cursor.Next(head)) {
            return false;
        }
        if (head.use == EntryUse::Unusable) {
            return true;  // its names may not have been read
        }
        head.event.computer = (*computers)[head.event.computer];
        head.event.program = (*programs)[head.event.program];
        return true;
    }
};

std::vector<NameId> Interned(const std::vector<std::string>& names, NameTable& table) {
    std::vector<NameId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        ids.push_back(table.Intern(name));
    }
    return ids;
}

}  // namespace

unsigned ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

ParallelReader::ParallelReader(std::vector<JournalSource> read, unsigned processes)
    : sources(std::move(read)), jobs(processes) {}

std::optional<ReadCounts> ParallelReader::Read(const NameFilter& computerFilter,
                                               const NameFilter& programFilter,
                                               NameTable& computers, NameTable& programs,
                                               const JournalReader::EventSink& events,
                                               const JournalReader::ProgressSink& progress,
                                               std::string& error) {
    const auto shares = Shares(sources, jobs);
    std::vector<EntrySpool> spools;
    for (std::size_t i = 0; i < shares.size(); ++i) {
        auto spool = EntrySpool::Create(error);
        if (!spool) {
            return std::nullopt;
        }
        spools.push_back(std::move(*spool));
    }
    std::uint64_t totalBytes = 0;
    for (const JournalSource& source : sources) {
        totalBytes += source.bytes;
    }
    SharedProgressMapping mapping;
    SharedProgress& shared = mapping.Get();
    const auto tick = [&] {
        progress(totalBytes > 0
                     ? static_cast<double>(shared.bytes) / static_cast<double>(totalBytes)
                     : 0.0,
                 shared.entries);
    };
    const Filters filters{computerFilter, programFilter};
    if (shares.size() == 1) {
        if (!ReadShare(sources, shares.front(), filters, spools.front(), shared, tick)) {
            error = std::string("cannot write a temporary file: ") + std::strerror(errno);
            return std::nullopt;
        }
    } else if (!RunProcesses(sources, shares, filters, spools, shared, tick, error)) {
        return std::nullopt;
    }

    std::vector<WorkerRecord> records;
    for (const EntrySpool& spool : spools) {
        auto record = ReadRecord(spool);
        if (!record) {
            error = "a reading process left no record of what it read";
            return std::nullopt;
        }
        records.push_back(std::move(*record));
    }
    ReadCounts counts;
    std::vector<std::pair<std::vector<NameId>, std::vector<NameId>>> names;
    names.reserve(records.size());
    for (const WorkerRecord& record : records) {
        if (!record.error.empty()) {
            error = record.error;
            return std::nullopt;
        }
        counts.failure = counts.failure < 0 ? counts.failure : record.failure;
        names.emplace_back(Interned(record.computers, computers),
                           Interned(record.programs, programs));
    }

    std::vector<Stream> streams;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (const Segment& segment : records[r].segments) {
            streams.push_back({SpoolCursor(spools[r], segment.offset, segment.entries),
                               &names[r].first,
                               &names[r].second,
                               {}});
        }
    }
    const auto later = [&](std::size_t a, std::size_t b) {
        const EntryOrigin& first = streams[a].head.event.origin;
        const EntryOrigin& second = streams[b].head.event.origin;
        return Before(second, first) || (!Before(first, second) && a > b);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
    for (std::size_t s = 0; s < streams.size(); ++s) {
        if (streams[s].Advance()) {
            heads.push(s);
        }
    }
    JournalEntry current;
    std::size_t currentStream = streams.size();
    while (!heads.empty()) {
        const std::size_t s = heads.top();
        heads.pop();
        if (currentStream == streams.size() || s == currentStream ||
            !SameEntry(streams[s].head, current)) {
            current = streams[s].head;
            currentStream = s;
            counts.Count(current, events);
        }
        if (streams[s].Advance()) {
            heads.push(s);
        }
    }
    for (const Stream& stream : streams) {
        if (stream.cursor.Failed()) {
            error = std::string("cannot read a temporary file back: ") + std::strerror(errno);
            return std::nullopt;
        }
    }
    return counts;
}

}  // namespace tarnweld::report
