/*
 * Reads journal sources in several forked processes and brings their entries together again. Each
 * reading process writes its entries into a spool made before the fork and ends it with a record:
 * segments, cursors, keys, problems and names. This process reads the records back and maps every
 * process's name numbers to its own. Read then merges all streams here, while ReadSessions forks a
 * second round that builds sessions from groups of related streams and tells them through spools
 * of the same kind. A record is read only after its process has ended well.
 */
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
#include <string_view>
#include <unordered_set>
#include <utility>

#include "report/EntrySpool.h"
#include "report/JournalFileReader.h"
#include "report/SessionSpool.h"
#include "report/SpoolRecord.h"
#include "report/StreamGroups.h"
#include "report/StreamMerge.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

constexpr int kProgressEveryMs = 200;

// What the reading processes have done so far, in memory they share with this one.
struct SharedProgress {
    std::atomic<std::uint64_t> entries{0};
    std::atomic<std::uint64_t> bytes{0};
};

// Must be made before the fork, so that parent and children see the same counters. If the mapping
// fails, shared points at the member instead: each child then counts in its own copy, the progress
// here stays at 0, and the reading goes on.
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
        // Only the mapped object is destroyed by hand, as it was made by placement new; the
        // fallback is an ordinary member.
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
// source's entries come and what ties them to other sources', what could not be read, and the
// names its entries refer to by number.
struct Segment {
    off_t offset = 0;
    off_t end = 0;
};

struct WorkerRecord {
    std::vector<Segment> segments;
    std::vector<std::string> cursors;  // of each segment's source
    std::vector<StreamKeys> keys;      // of each segment, with the process's numbers for names
    std::vector<SourceProblem> problems;
    std::vector<std::string> computers;
    std::vector<std::string> programs;
    std::vector<std::string> users;
};

// Names go out in the order of their numbers, so a name's place in the list is its number and need
// not be written.
void PutNames(std::string& out, const NameTable& names) {
    Put<std::uint64_t>(out, names.Size());
    for (NameId id = 0; id < names.Size(); ++id) {
        PutText(out, names.Name(id));
    }
}

std::vector<std::string> GetNames(RecordReader& reader) {
    std::vector<std::string> names;
    // The check of Good ends the loop as soon as the record runs out, whatever count it began
    // with.
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        names.push_back(reader.GetText());
    }
    return names;
}

// ReadRecord takes the values back in exactly this order and with these types; the record holds no
// tags, so a change here needs the same change there.
std::string Record(const WorkerRecord& read, const ReportNames& names) {
    std::string out;
    Put<std::uint64_t>(out, read.segments.size());
    for (std::size_t i = 0; i < read.segments.size(); ++i) {
        Put(out, read.segments[i]);
        PutText(out, read.cursors[i]);
        PutAll(out, read.keys[i].computers);
        PutAll(out, read.keys[i].runs);
        Put(out, read.keys[i].holdsUnused);
    }
    Put<std::uint64_t>(out, read.problems.size());
    for (const SourceProblem& problem : read.problems) {
        PutText(out, problem.source);
        PutText(out, problem.reason);
    }
    PutNames(out, names.computers);
    PutNames(out, names.programs);
    PutNames(out, names.users);
    return out;
}

std::optional<WorkerRecord> ReadRecord(const EntrySpool& spool) {
    const auto bytes = RecordOf(spool);
    if (!bytes) {
        return std::nullopt;
    }
    RecordReader reader(*bytes);
    WorkerRecord record;
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        record.segments.push_back(reader.Get<Segment>());
        record.cursors.push_back(reader.GetText());
        StreamKeys& keys = record.keys.emplace_back();
        keys.computers = reader.GetAll<NameId>();
        keys.runs = reader.GetAll<Id128>();
        keys.holdsUnused = reader.Get<bool>();
    }
    for (auto count = reader.Get<std::uint64_t>(); reader.Good() && count > 0; --count) {
        std::string source = reader.GetText();
        record.problems.push_back({std::move(source), reader.GetText()});
    }
    record.computers = GetNames(reader);
    record.programs = GetNames(reader);
    record.users = GetNames(reader);
    return reader.Good() ? std::optional(std::move(record)) : std::nullopt;
}

// What ties a source's entries to others', gathered as they are met.
class KeysMet {
public:
    // An entry that was not used has no Entry to take a computer or a run from, so it leaves only
    // the holdsUnused mark.
    void Add(const EntryMet& met) {
        if (met.fate != EntryFate::Used) {
            keys.holdsUnused = true;
            return;
        }
        const NameId computer = met.entry->computer;
        // Numbers are handed out densely from 0, so a vector of flags indexed by number serves as
        // the set. It grows to fit the highest number met.
        if (computer >= computerMet.size()) {
            computerMet.resize(computer + std::size_t{1}, false);
        }
        if (!computerMet[computer]) {
            computerMet[computer] = true;
            keys.computers.push_back(computer);
        }
        // Neighbouring entries often share a run, so the comparison with lastRun spares the hash
        // set a lookup. An all-zero id stands for no run and is never a key.
        if (met.entry->monitor != Id128{} && met.entry->monitor != lastRun &&
            runsMet.insert(met.entry->monitor).second) {
            keys.runs.push_back(met.entry->monitor);
        }
        lastRun = met.entry->monitor;
    }
    StreamKeys Keys() const { return keys; }

private:
    StreamKeys keys;
    std::vector<bool> computerMet;
    std::unordered_set<Id128, RunHash> runsMet;
    Id128 lastRun{};
};

// One reading process's share: each of its sources through a handle of its own, every entry it
// meets spooled, the record after them. False when the spool cannot take them.
bool ReadShare(const std::vector<JournalSource>& sources, const std::vector<std::size_t>& share,
               const SenderTrust& senders, const ParallelReader::Cursors& resume, EntrySpool& spool,
               SharedProgress& shared) {
    // One table for the whole share: the record carries the names once, and the numbers in all of
    // its segments refer to them.
    ReportNames names;
    WorkerRecord read;
    bool written = true;
    for (const std::size_t index : share) {
        const JournalSource& source = sources[index];
        JournalFileReader reader(source.files, senders);
        Segment segment{spool.Written(), 0};
        const auto resumed = resume.find(source.id);
        // Sources without an id share the empty string, so a cursor could not be tied to one of
        // them.
        if (resumed != resume.end() && !source.id.empty()) {
            reader.ResumeAfter(resumed->second);
        }
        KeysMet keys;
        reader.SetMetSink([&](const EntryMet& met) {
            // The append comes first in the expression, so it is tried for every entry even after
            // one has failed; written stays false from the first failure on.
            written = spool.AppendEntry(met) && written;
            keys.Add(met);
        });
        std::uint64_t entriesShown = 0;
        std::uint64_t bytesShown = 0;
        // The reader reports totals for its source, while the shared counters sum over all
        // processes, so only the growth is added. For a source of 1000 bytes, a share of 0.25 adds
        // 250 and a later 0.5 adds another 250. A total lower than one already shown adds 0
        // instead of wrapping.
        const auto show = [&](double done, std::size_t entries) {
            const auto bytes = static_cast<std::uint64_t>(done * static_cast<double>(source.bytes));
            shared.entries += entries - std::min<std::uint64_t>(entries, entriesShown);
            shared.bytes += bytes - std::min(bytes, bytesShown);
            entriesShown = std::max<std::uint64_t>(entriesShown, entries);
            bytesShown = std::max(bytesShown, bytes);
        };
        // The entry sink does nothing, because the met sink has already spooled each entry,
        // including those that were not used.
        ReadCounts counts = reader.Read(
            names, [](const Entry&) {}, show);
        // Brings the source to its full byte count, whatever share the reader reported last.
        show(1.0, counts.entries);
        // Taken after the read, so that offset to end spans just this source's entries; the next
        // source starts where this one stops.
        segment.end = spool.Written();
        read.segments.push_back(segment);
        read.cursors.push_back(reader.LastCursor());
        read.keys.push_back(keys.Keys());
        for (SourceProblem& problem : counts.problems) {
            read.problems.push_back(std::move(problem));
        }
    }
    return AppendRecord(spool, Record(read, names)) && written;
}

// The loads spread over the processes, the largest first, each to the one with the least.
std::vector<std::vector<std::size_t>> Shares(const std::vector<std::uint64_t>& loads,
                                             unsigned jobs) {
    std::vector<std::size_t> order(loads.size());
    std::iota(order.begin(), order.end(), 0);
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return loads[a] > loads[b]; });
    // Never more processes than loads, and at least one: 8 jobs with 3 loads give 3 processes, and
    // no loads at all give one with an empty share.
    const std::size_t processes =
        std::clamp<std::size_t>(jobs, 1, std::max<std::size_t>(1, loads.size()));
    std::vector<std::vector<std::size_t>> shares(processes);
    std::vector<std::uint64_t> load(processes, 0);
    // With loads 5, 9 and 3 on two processes, the 9 goes to the first (10 with its extra 1), the 5
    // to the second (6) and the 3 to the second as well (10), so the shares are {1} and {0, 2}.
    for (const std::size_t index : order) {
        const auto least =
            static_cast<std::size_t>(std::min_element(load.begin(), load.end()) - load.begin());
        shares[least].push_back(index);
        // The extra 1 makes loads of 0 count too; without it they would all pile onto one process.
        load[least] += loads[index] + 1;
    }
    for (auto& share : shares) {
        // Back to the order of the loads, which handing them out by size had broken.
        std::sort(share.begin(), share.end());
    }
    return shares;
}

// The second answer fits the exit code 1 that RunProcesses gives a child whose work returned
// false.
std::string EndedHow(int status) {
    if (WIFSIGNALED(status)) {
        return std::string("was ended by signal ") + strsignal(WTERMSIG(status));
    }
    return "could not write its temporary file";
}

// Runs each share's work in a process of its own, showing progress until all have ended.
// Doing names what the processes do, in the reason of a failure ("reading").
bool RunProcesses(std::size_t shares, const std::function<bool(std::size_t)>& work,
                  const std::string& doing, const std::function<void()>& tick, std::string& error) {
    // Nothing is ever written to this pipe. Each child holds the write end until it ends, in
    // whatever way, and that alone is the signal.
    int ended[2];
    if (pipe2(ended, O_CLOEXEC) != 0) {
        error = "cannot start " + doing + " processes: " + std::strerror(errno);
        return false;
    }
    std::vector<pid_t> started;
    for (std::size_t i = 0; i < shares; ++i) {
        // Otherwise a child would inherit output still in the stdio buffers, and it could come out
        // twice.
        std::fflush(nullptr);
        const pid_t pid = fork();
        if (pid == 0) {
            close(ended[0]);
            // Ends the child here, without running the destructors and exit handlers of the state
            // it copied from the parent. The exit code is all that RunProcesses learns of the
            // work.
            _exit(work(i) ? 0 : 1);
        }
        if (pid < 0) {
            // Processes already started are not abandoned: the steps below stop them and wait for
            // them.
            error = "cannot start " + doing + " processes: " + std::strerror(errno);
            break;
        }
        started.push_back(pid);
    }
    // The parent's own write end must go, or the pipe would stay open after the last child and the
    // wait below would not end.
    close(ended[1]);
    for (const pid_t pid : started) {
        if (!error.empty()) {
            kill(pid, SIGTERM);
        }
    }
    // The pipe ends when the last process that holds it has ended.
    pollfd watch{ended[0], POLLIN, 0};
    // A poll result of 0 is a timeout, which makes each round a progress tick; a positive one
    // means that the pipe was hung up. As tick follows every poll, it also runs once after the
    // last child has ended.
    for (int ready = 0; ready == 0 || (ready < 0 && errno == EINTR);) {
        ready = poll(&watch, 1, kProgressEveryMs);
        tick();
    }
    close(ended[0]);
    for (const pid_t pid : started) {
        int status = 0;
        // A signal can interrupt the wait, so it is repeated until the child is reaped.
        while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // The first failure is the one told. After a failed start, error is already set, so the
        // children stopped by SIGTERM do not replace the true reason.
        if (error.empty() && !(WIFEXITED(status) && WEXITSTATUS(status) == 0)) {
            error = "a " + doing + " process " + EndedHow(status);
        }
    }
    return error.empty();
}

// Called before the fork, so that the parent can read back what a child has written. Stops at the
// first failure, so fewer spools than count come back only with error set; callers check error
// before they index.
std::vector<EntrySpool> MakeSpools(std::size_t count, std::string& error) {
    std::vector<EntrySpool> spools;
    for (std::size_t i = 0; i < count && error.empty(); ++i) {
        if (auto spool = EntrySpool::Create(error)) {
            spools.push_back(std::move(*spool));
        }
    }
    return spools;
}

// The result is indexed by a child's number and holds this process's number. If the table knows
// "a" as 0 and "b" as 1, the names {"b", "a"} give {1, 0}.
std::vector<NameId> Interned(const std::vector<std::string>& names, NameTable& table) {
    std::vector<NameId> ids;
    ids.reserve(names.size());
    for (const std::string& name : names) {
        ids.push_back(table.Intern(name));
    }
    return ids;
}

// The reading processes' entries, as they left them: each source's a stream, with what ties it
// to others in this process's numbers. The streams refer to the spools and the maps in place.
struct Spooled {
    std::vector<EntrySpool> spools;
    std::vector<NameMaps> maps;
    std::vector<SpooledStream> streams;
    std::vector<StreamKeys> keys;  // of each stream
    std::vector<std::uint64_t> bytes;
    std::uint64_t entriesShown = 0;  // the progress the reading processes showed last
};

// What the reading processes are given.
struct ReadingPlan {
    const std::vector<JournalSource>& sources;
    const std::vector<std::string>& files;  // in the order the choice lists them
    const SenderTrust& senders;
    const ParallelReader::Cursors& resume;
    unsigned jobs;
};

// Only computers need mapping, since their numbers differ from process to process; a run's id is
// the same in all of them.
StreamKeys KeysHere(StreamKeys keys, const NameMaps& names) {
    for (NameId& computer : keys.computers) {
        computer = NameMaps::Mapped(names.computers, computer);
    }
    return keys;
}

const SourceProblem kUnreadSpool{"the journal",
                                 "a temporary file could not be read back: the answer lacks "
                                 "some of its entries"};

// What a building process leaves after the sessions it told.
struct Built {
    Segment told;
    ReadCounts counts;  // without problems
    bool unreadable = false;
    std::size_t duplicates = 0;
    std::vector<WatchSpan> watched;
    std::vector<LastUse> lastUses;
};

// GetBuilt must read the values in this same order. A WatchSpan is put field by field because it
// holds a list, which cannot be copied as raw bytes.
void PutBuilt(std::string& out, const Built& built) {
    Put(out, built.told);
    Put<std::uint64_t>(out, built.counts.entries);
    Put<std::uint64_t>(out, built.counts.unusable);
    Put<std::uint64_t>(out, built.counts.untrusted.size());
    for (const auto& [reason, count] : built.counts.untrusted) {
        PutText(out, reason);
        Put<std::uint64_t>(out, count);
    }
    Put(out, built.unreadable);
    Put<std::uint64_t>(out, built.duplicates);
    Put<std::uint64_t>(out, built.watched.size());
    for (const WatchSpan& span : built.watched) {
        Put(out, span.computer);
        PutAll(out, span.watched);
        Put(out, span.from);
        Put(out, span.to);
    }
    PutAll(out, built.lastUses);
}

Built GetBuilt(RecordReader& in) {
    Built built;
    built.told = in.Get<Segment>();
    built.counts.entries = in.Get<std::uint64_t>();
    built.counts.unusable = in.Get<std::uint64_t>();
    for (auto count = in.Get<std::uint64_t>(); in.Good() && count > 0; --count) {
        std::string reason = in.GetText();
        built.counts.untrusted[std::move(reason)] += in.Get<std::uint64_t>();
    }
    built.unreadable = in.Get<bool>();
    built.duplicates = in.Get<std::uint64_t>();
    for (auto count = in.Get<std::uint64_t>(); in.Good() && count > 0; --count) {
        WatchSpan& span = built.watched.emplace_back();
        span.computer = in.Get<NameId>();
        span.watched = in.GetAll<NameId>();
        span.from = in.Get<Seconds>();
        span.to = in.Get<Seconds>();
    }
    built.lastUses = in.GetAll<LastUse>();
    return built;
}

// How the groups' sessions are made: the filter and the window, shared by every group.
struct Building {
    // Each building process works on the copy it got at the fork, so changes to the filter stay
    // within that process.
    EntryFilter& filter;
    Window window;
    const NameTable& programs;
};

// One building process's share: the sessions of its groups of streams, from one builder, told
// into the spool, and the record after them.
bool BuildShare(std::vector<SpooledStream>& streams, const std::vector<std::size_t>& share,
                const Building& building, EntrySpool& spool) {
    // The name numbers in the streams' maps were settled before the fork, so the computers and
    // programs in this record need no mapping when the parent reads it.
    Built built;
    built.told.offset = spool.Written();
    SessionSpoolWriter told(spool);
    SessionBuilder builder(building.window, building.programs, told);
    MergeEntries(streams, share, built.counts,
                 [&](const Entry& entry) { AddFiltered(builder, building.filter, entry); });
    // Must come before told.end is taken, so that sessions told only at the finish still lie
    // within the stretch.
    builder.Finish();
    built.told.end = spool.Written();
    // Asked after the merge, because it is the merge that reads the streams.
    built.unreadable = Unreadable(streams, share);
    built.duplicates = builder.Duplicates();
    built.watched = builder.Watched();
    built.lastUses = builder.LastUses();
    std::string record;
    PutBuilt(record, built);
    return AppendRecord(spool, record) && told.Good();
}

std::optional<Built> ReadBuilt(const EntrySpool& spool) {
    const auto bytes = RecordOf(spool);
    if (!bytes) {
        return std::nullopt;
    }
    RecordReader reader(*bytes);
    Built built = GetBuilt(reader);
    return reader.Good() ? std::optional(std::move(built)) : std::nullopt;
}

// Problems are left out: the record of a building process carries none.
void Add(ReadCounts& counts, const ReadCounts& more) {
    counts.entries += more.entries;
    counts.unusable += more.unusable;
    for (const auto& [reason, count] : more.untrusted) {
        counts.untrusted[reason] += count;
    }
}

// The reading processes' entries, or nullopt with the reason among the problems.
std::optional<Spooled> SpoolEntries(const ReadingPlan& plan, ReportNames& names,
                                    const EntryReader::ProgressSink& progress, ReadCounts& counts,
                                    ParallelReader::Cursors& lastCursors) {
    const auto& sources = plan.sources;
    std::string error;
    std::vector<std::uint64_t> loads;
    std::uint64_t totalBytes = 0;
    for (const JournalSource& source : sources) {
        loads.push_back(source.bytes);
        totalBytes += source.bytes;
    }
    // A source is never split, so one that outweighs the rest sets the least time the reading
    // takes.
    const auto shares = Shares(loads, plan.jobs);
    Spooled spooled;
    spooled.spools = MakeSpools(shares.size(), error);
    SharedProgressMapping mapping;
    SharedProgress& shared = mapping.Get();
    const auto tick = [&] {
        // Sources of 0 bytes in total would mean dividing by zero, so the share stays 0 while the
        // entries are still shown.
        progress(totalBytes > 0
                     ? static_cast<double>(shared.bytes) / static_cast<double>(totalBytes)
                     : 0.0,
                 shared.entries);
    };
    // Even one share is read in a process of its own: a file cut short under its mapping kills
    // the process that reads it (SIGBUS), which is then said, not the report.
    if (error.empty()) {
        RunProcesses(
            shares.size(),
            [&](std::size_t i) {
                return ReadShare(sources, shares[i], plan.senders, plan.resume, spooled.spools[i],
                                 shared);
            },
            "reading", tick, error);
    }
    // Kept as a plain number, because the shared mapping ends with this function and the building
    // phase still shows the count.
    spooled.entriesShown = shared.entries;
    std::vector<WorkerRecord> records;
    // All records are needed: one missing record gives up the whole read, rather than an answer
    // that silently lacks a share.
    for (std::size_t r = 0; r < spooled.spools.size() && error.empty(); ++r) {
        auto record = ReadRecord(spooled.spools[r]);
        if (!record) {
            error = "a reading process left no record of what it read";
        } else {
            records.push_back(std::move(*record));
        }
    }
    if (!error.empty()) {
        counts.problems.push_back({"the journal", error});
        return std::nullopt;
    }

    spooled.maps.reserve(records.size());
    // Records are taken in the order of the shares, not in the order the processes ended, so the
    // numbering of names does not depend on timing.
    for (WorkerRecord& record : records) {
        spooled.maps.push_back({Interned(record.computers, names.computers),
                                Interned(record.programs, names.programs),
                                Interned(record.users, names.users)});
        for (SourceProblem& problem : record.problems) {
            counts.problems.push_back(std::move(problem));
        }
    }
    for (std::size_t r = 0; r < records.size(); ++r) {
        // Segment s of a record belongs to source s of its share, because ReadShare goes through
        // the share in order. An empty cursor does not replace one kept earlier.
        for (std::size_t s = 0; s < shares[r].size() && s < records[r].cursors.size(); ++s) {
            const std::string& id = sources[shares[r][s]].id;
            if (!id.empty() && !records[r].cursors[s].empty()) {
                lastCursors[id] = records[r].cursors[s];
            }
        }
    }
    // As one read of the files says them: in the order of the files.
    const auto position = [&](const SourceProblem& problem) {
        // A problem that names none of the files gets the end position, and so sorts after those
        // that do.
        return std::find(plan.files.begin(), plan.files.end(), problem.source) - plan.files.begin();
    };
    // Stable, so that several problems of one file keep the order in which they were found.
    std::stable_sort(
        counts.problems.begin(), counts.problems.end(),
        [&](const SourceProblem& a, const SourceProblem& b) { return position(a) < position(b); });

    for (std::size_t r = 0; r < records.size(); ++r) {
        for (std::size_t s = 0; s < records[r].segments.size(); ++s) {
            const Segment& segment = records[r].segments[s];
            // The pointer to the map is taken only now that maps has its final size, as growth
            // could move its elements.
            spooled.streams.push_back(
                {SpoolCursor(spooled.spools[r], segment.offset, segment.end), &spooled.maps[r]});
            spooled.keys.push_back(KeysHere(records[r].keys[s], spooled.maps[r]));
            spooled.bytes.push_back(static_cast<std::uint64_t>(segment.end - segment.offset));
        }
    }
    // Moving a vector keeps its elements where they are, so the streams' pointers into maps stay
    // valid in the caller.
    return spooled;
}

}  // namespace

unsigned ProcessorCount() {
    cpu_set_t set;
    CPU_ZERO(&set);
    // Counts the processors this process may run on, which can be fewer than the machine has. The
    // fallback asks for those online, and both answers are raised to at least 1.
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
            // Escaped as CheckJournalFile's callers escape a problem's source, so that
            // SpoolEntries can sort problems by comparing the two texts.
            listed.push_back(text::EscapedText(file));
        }
    }
    return ParallelReader(std::move(*sources), std::move(listed), std::move(trust), jobs);
}

ReadCounts ParallelReader::Read(ReportNames& names, const EntrySink& entries,
                                const ProgressSink& progress) {
    ReadCounts counts;
    auto spooled = SpoolEntries({sources, files, senders, resumeAfter, jobs}, names, progress,
                                counts, lastCursors);
    if (!spooled) {
        return counts;
    }
    // Every stream takes part in a single merge, so entries of all sources reach the sink in
    // merged order. The counts are filled here too, since the reading processes left only problems
    // in their records.
    std::vector<std::size_t> all(spooled->streams.size());
    std::iota(all.begin(), all.end(), 0);
    MergeEntries(spooled->streams, all, counts, entries);
    if (Unreadable(spooled->streams, all)) {
        counts.problems.push_back(kUnreadSpool);
    }
    return counts;
}

// The sessions of each group of sources that share computers or monitors, built in processes
// of their own, a few computers at a time: neither this process nor a builder holds every
// instance, nor merges every source's entries.
SessionsRead ParallelReader::ReadSessions(ReportNames& names, EntryFilter& filter, Window window,
                                          SessionSink& sessions, const ProgressSink& progress) {
    SessionsRead read;
    auto spooled = SpoolEntries({sources, files, senders, resumeAfter, jobs}, names, progress,
                                read.counts, lastCursors);
    if (!spooled) {
        return read;
    }
    // Streams that are tied together must meet in one builder, so a group is the smallest piece of
    // work that can be handed out.
    const auto groups = StreamGroups(spooled->keys);
    std::vector<std::uint64_t> loads;
    for (const auto& group : groups) {
        std::uint64_t bytes = 0;
        for (const std::size_t s : group) {
            bytes += spooled->bytes[s];
        }
        loads.push_back(bytes);
    }
    // Each process's groups' streams, in their order. Building costs a fourth of the reading or
    // less: half as many processes keep up, each with its buffers and tables.
    std::vector<std::vector<std::size_t>> shares;
    // 8 jobs give at most 4 builders and 1 job gives 1; Shares lowers that further when there are
    // fewer groups.
    for (const auto& groupsShared : Shares(loads, (jobs + 1) / 2)) {
        auto& share = shares.emplace_back();
        for (const std::size_t g : groupsShared) {
            share.insert(share.end(), groups[g].begin(), groups[g].end());
        }
        std::sort(share.begin(), share.end());
    }
    std::string error;
    std::vector<EntrySpool> told = MakeSpools(shares.size(), error);
    const Building building{filter, window, names.programs};
    if (error.empty()) {
        RunProcesses(
            shares.size(),
            [&](std::size_t i) {
                return BuildShare(spooled->streams, shares[i], building, told[i]);
            },
            "building", [&] { progress(1.0, spooled->entriesShown); }, error);
    }
    std::vector<SessionSpoolCursor> cursors;
    bool unreadable = false;
    // Nothing is told to sessions until every record has been read, so a missing one ends in a
    // problem and not in half of the sessions.
    for (std::size_t i = 0; i < told.size() && error.empty(); ++i) {
        const auto built = ReadBuilt(told[i]);
        if (!built) {
            error = "a building process left no record of what it built";
            break;
        }
        // Far enough apart that no builder's ids reach another's.
        cursors.emplace_back(told[i], built->told.offset, built->told.end, SessionId{i} << 40);
        Add(read.counts, built->counts);
        unreadable = unreadable || built->unreadable;
        read.duplicates += built->duplicates;
        read.watched.insert(read.watched.end(), built->watched.begin(), built->watched.end());
        read.lastUses.insert(read.lastUses.end(), built->lastUses.begin(), built->lastUses.end());
    }
    if (!error.empty()) {
        read.counts.problems.push_back({"the journal", error});
        return read;
    }
    // TellSettled stands first, so the sessions are told even when a builder has already met
    // unreadable entries. Either case adds the same problem, and only once.
    if (!TellSettled(cursors, sessions) || unreadable) {
        read.counts.problems.push_back(kUnreadSpool);
    }
    return read;
}

}  // namespace tarnweld::report
