#include "report/ParallelReader.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <compare>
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
#include "report/JournalFileReader.h"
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

// The record a reading process leaves after its entries: from which stretch of its spool each
// source's entries come, what could not be read, and the names its entries refer to by number.
struct Segment {
    off_t offset = 0;
    off_t end = 0;
};

struct WorkerRecord {
    std::vector<Segment> segments;
    std::vector<std::string> cursors;  // of each segment's source
    std::vector<SourceProblem> problems;
    std::vector<std::string> computers;
    std::vector<std::string> programs;
    std::vector<std::string> users;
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

std::string Record(const std::vector<Segment>& segments, const std::vector<std::string>& cursors,
                   const std::vector<SourceProblem>& problems, const ReportNames& names) {
    std::string out;
    Put<std::uint64_t>(out, segments.size());
    for (std::size_t i = 0; i < segments.size(); ++i) {
        Put(out, segments[i]);
        PutText(out, cursors[i]);
    }
    Put<std::uint64_t>(out, problems.size());
    for (const SourceProblem& problem : problems) {
        PutText(out, problem.source);
        PutText(out, problem.reason);
    }
    PutNames(out, names.computers);
    PutNames(out, names.programs);
    PutNames(out, names.users);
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
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        record.segments.push_back(reader.Get<Segment>());
        record.cursors.push_back(reader.GetText());
    }
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        std::string source = reader.GetText();
        record.problems.push_back({std::move(source), reader.GetText()});
    }
    record.computers = reader.GetNames();
    record.programs = reader.GetNames();
    record.users = reader.GetNames();
    return reader.Good() ? std::optional(std::move(record)) : std::nullopt;
}

// One reading process's share: each of its sources through a handle of its own, every entry it
// meets spooled, the record after them. False when the spool cannot take them.
bool ReadShare(const std::vector<JournalSource>& sources, const std::vector<std::size_t>& share,
               const SenderTrust& senders, const ParallelReader::Cursors& resume, EntrySpool& spool,
               SharedProgress& shared, const std::function<void()>& tick) {
    ReportNames names;
    std::vector<Segment> segments;
    std::vector<std::string> cursors;
    std::vector<SourceProblem> problems;
    bool written = true;
    for (const std::size_t index : share) {
        const JournalSource& source = sources[index];
        JournalFileReader reader(source.files, senders);
        Segment segment{spool.Written(), 0};
        const auto resumed = resume.find(source.id);
        if (resumed != resume.end() && !source.id.empty()) {
            reader.ResumeAfter(resumed->second);
        }
        reader.SetMetSink(
            [&](const EntryMet& met) { written = spool.AppendEntry(met) && written; });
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
        ReadCounts counts = reader.Read(
            names, [](const Entry&) {}, show);
        show(1.0, counts.entries);
        segment.end = spool.Written();
        segments.push_back(segment);
        cursors.push_back(reader.LastCursor());
        for (SourceProblem& problem : counts.problems) {
            problems.push_back(std::move(problem));
        }
    }
    const off_t at = spool.Written();
    const std::string record = Record(segments, cursors, problems, names);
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
                  const std::vector<std::vector<std::size_t>>& shares, const SenderTrust& senders,
                  const ParallelReader::Cursors& resume, std::vector<EntrySpool>& spools,
                  SharedProgress& shared, const std::function<void()>& tick, std::string& error) {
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
            const bool done =
                ReadShare(sources, shares[i], senders, resume, spools[i], shared, [] {});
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

// Entries in the order one read of every file would meet them: by the clock of their boot
// where two come from the same boot, else by the wall clock.
// Boots compared as two words: the merge compares them at every step.
bool SameBoot(const EntryOrigin& a, const EntryOrigin& b) {
    std::array<std::uint64_t, 2> first;
    std::array<std::uint64_t, 2> second;
    std::memcpy(first.data(), a.bootId.data(), sizeof first);
    std::memcpy(second.data(), b.bootId.data(), sizeof second);
    return first == second;
}

std::strong_ordering Order(const EntryOrigin& a, const EntryOrigin& b) {
    if (a.monotonic != b.monotonic && SameBoot(a, b)) {
        return a.monotonic <=> b.monotonic;
    }
    return a.realtime <=> b.realtime;
}

bool SameOrigin(const EntryOrigin& a, const EntryOrigin& b) {
    return a.monotonic == b.monotonic && a.realtime == b.realtime && SameBoot(a, b);
}

// A reading process's names as this process's numbers.
struct NameMaps {
    std::vector<NameId> computers;
    std::vector<NameId> programs;
    std::vector<NameId> users;
};

std::vector<NameId> Interned(const std::vector<std::string>& names, NameTable& table) {
    std::vector<NameId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        ids.push_back(table.Intern(name));
    }
    return ids;
}

NameId Mapped(const std::vector<NameId>& map, NameId id) {
    return id < map.size() ? map[id] : id;
}

struct Stream {
    SpoolCursor cursor;
    const NameMaps* names;

    // The entry peeked at, whole, with this process's numbers for its names.
    bool Take(SpooledEntry& taken) {
        if (!cursor.Take(taken)) {
            return false;
        }
        Entry& entry = taken.entry;
        entry.computer = Mapped(names->computers, entry.computer);
        entry.program = Mapped(names->programs, entry.program);
        entry.user = Mapped(names->users, entry.user);
        for (NameId& watched : entry.watched) {
            watched = Mapped(names->programs, watched);
        }
        return true;
    }
};

}  // namespace

unsigned ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    if (sched_getaffinity(0, sizeof set, &set) == 0) {
        return static_cast<unsigned>(std::max(1, CPU_COUNT(&set)));
    }
    return static_cast<unsigned>(std::max(1L, sysconf(_SC_NPROCESSORS_ONLN)));
}

std::optional<ParallelReader> ParallelReader::Open(const JournalChoice& choice, SenderTrust trust,
                                                   unsigned jobs, std::string& error) {
    auto sources = JournalSources(choice, error);
    if (!sources) {
        return std::nullopt;
    }
    std::vector<std::string> listed;
    for (const JournalSource& source : *sources) {
        for (const std::string& file : source.files) {
            listed.push_back(text::EscapedText(file));
        }
    }
    return ParallelReader(std::move(*sources), std::move(listed), std::move(trust), jobs);
}

ReadCounts ParallelReader::Read(ReportNames& names, const EntrySink& entries,
                                const ProgressSink& progress) {
    ReadCounts counts;
    std::string error;
    const auto shares = Shares(sources, jobs);
    std::vector<EntrySpool> spools;
    for (std::size_t i = 0; i < shares.size() && error.empty(); ++i) {
        if (auto spool = EntrySpool::Create(error)) {
            spools.push_back(std::move(*spool));
        }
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
    // Even one share is read in a process of its own: a file cut short under its mapping kills
    // the process that reads it (SIGBUS), which is then said, not the report.
    if (error.empty()) {
        RunProcesses(sources, shares, senders, resumeAfter, spools, shared, tick, error);
    }
    std::vector<WorkerRecord> records;
    for (std::size_t r = 0; r < spools.size() && error.empty(); ++r) {
        auto record = ReadRecord(spools[r]);
        if (!record) {
            error = "a reading process left no record of what it read";
        } else {
            records.push_back(std::move(*record));
        }
    }
    if (!error.empty()) {
        counts.problems.push_back({"the journal", error});
        return counts;
    }

    std::vector<NameMaps> maps;
    maps.reserve(records.size());
    for (WorkerRecord& record : records) {
        maps.push_back({Interned(record.computers, names.computers),
                        Interned(record.programs, names.programs),
                        Interned(record.users, names.users)});
        for (SourceProblem& problem : record.problems) {
            counts.problems.push_back(std::move(problem));
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t s = 0; s < shares[r].size() && s < records[r].cursors.size(); ++s) {
            const std::string& id = sources[shares[r][s]].id;
            if (!id.empty() && !records[r].cursors[s].empty()) {
                lastCursors[id] = records[r].cursors[s];
            }
        }
    }
    // As one read of the files says them: in the order of the files.
    const auto position = [&](const SourceProblem& problem) {
        return std::find(files.begin(), files.end(), problem.source) - files.begin();
    };
    std::stable_sort(
        counts.problems.begin(), counts.problems.end(),
        [&](const SourceProblem& a, const SourceProblem& b) { return position(a) < position(b); });

    std::vector<Stream> streams;
    for (std::size_t r = 0; r < records.size(); ++r) {
        for (const Segment& segment : records[r].segments) {
            streams.push_back({SpoolCursor(spools[r], segment.offset, segment.end), &maps[r]});
        }
    }
    // What tells each stream's next entry from others, side by side, as the merge compares them
    // at every step: a thousand streams' entries lie far apart.
    std::vector<EntryOrigin> origins(streams.size());
    std::vector<std::uint64_t> fieldsHashes(streams.size());
    const auto peek = [&](std::size_t s) {
        return streams[s].cursor.Peek(origins[s], fieldsHashes[s]);
    };
    const auto later = [&](std::size_t a, std::size_t b) {
        const auto order = Order(origins[a], origins[b]);
        return order > 0 || (order == 0 && a > b);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
    for (std::size_t s = 0; s < streams.size(); ++s) {
        if (peek(s)) {
            heads.push(s);
        }
    }
    // The entries met at the origin of the last one, by stream and fields: the same entry in
    // another source's file, which one read of every file meets once, has both the same. Two
    // entries of one stream are two, whatever they hold.
    SpooledEntry current;
    EntryOrigin currentOrigin;
    std::vector<std::pair<std::size_t, std::uint64_t>> metThere;
    while (!heads.empty()) {
        const std::size_t s = heads.top();
        heads.pop();
        if (!metThere.empty() && !SameOrigin(origins[s], currentOrigin)) {
            metThere.clear();
        }
        const bool copy = std::any_of(metThere.begin(), metThere.end(), [&](const auto& met) {
            return met.first != s && met.second == fieldsHashes[s];
        });
        if (copy) {
            streams[s].cursor.Skip();
        } else if (streams[s].Take(current)) {
            metThere.emplace_back(s, fieldsHashes[s]);
            currentOrigin = origins[s];
            ++counts.entries;
            switch (current.fate) {
                case EntryFate::Used:
                    entries(current.entry);
                    break;
                case EntryFate::Unusable:
                    ++counts.unusable;
                    break;
                case EntryFate::Untrusted:
                    ++counts.untrusted[current.distrust];
                    break;
            }
        }
        if (peek(s)) {
            heads.push(s);
        }
        // The next entry lies in another stream's buffer, out of the caches by now.
        if (!heads.empty()) {
            streams[heads.top()].cursor.Prefetch();
        }
    }
    for (const Stream& stream : streams) {
        if (stream.cursor.Failed()) {
            counts.problems.push_back({"the journal",
                                       "a temporary file could not be read back: the answer lacks "
                                       "some of its entries"});
            break;
        }
    }
    return counts;
}

}  // namespace tarnweld::report
