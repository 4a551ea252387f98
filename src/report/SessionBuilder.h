#pragma once

#include <cstddef>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <vector>

#include "report/Entry.h"
#include "report/FlatMap.h"
#include "report/Session.h"
#include "report/SmallList.h"

namespace tarnweld::report {

// What one monitor watched: on which computer, which names, from when to when.
struct WatchSpan {
    NameId computer = 0;
    std::vector<NameId> watched;
    Seconds from = 0;
    Seconds to = 0;
};

// The last session of a program on a computer that ended before the window.
struct LastUse {
    NameId computer = 0;
    NameId program = 0;
    Seconds end = 0;
};

// Where the builder hands its sessions over, as it reads. Each session is Ended once, when its
// end is decided. Before that, one whose end is still to come is Begun once nothing can move its
// start any more, and Foreseen where its end is known before it is decided (no monitor watches
// it any more, though one may yet see it again). Settled says that no session will begin or end
// before a moment any more, but as foreseen: the entries read so far leave no other undecided
// session ending earlier, and later entries are taken to come within an hour (and a refresh) of
// the latest read. Entries further out of order may break that promise; the sink finds it out
// by a session that begins or ends behind it, or that ends otherwise than foreseen.
class SessionSink {
public:
    virtual ~SessionSink() = default;
    virtual void Begun(SessionId id, const Session& begun) = 0;
    // Nullopt where a begun session turned out, or is foreseen, to be none of the window's.
    virtual void Foreseen(SessionId id, const std::optional<Session>& session) = 0;
    virtual void Ended(SessionId id, const std::optional<Session>& session) = 0;
    virtual void Settled(Seconds before) = 0;
};

// Makes sessions of the monitors' entries. An instance is a process: computer, boot, pid and
// the process's own start; every monitor that sees it adds to one session, and a monitor
// started again while it runs continues it. A stop ends the session at once; every other end
// is decided in Finish, when all the monitors' entries are known: where watching ended, where
// a monitor vanished (at the last moment it was heard of), or open when a monitor still
// watches. Entries come in time order (see EntryReader). Memory grows with the instances not yet
// stopped, the monitors, and the instances stopped in the last hour of entries, where another
// monitor's stop may still come.
class SessionBuilder {
public:
    SessionBuilder(Window covered, const NameTable& programNames, SessionSink& sessions);

    void Add(const Entry& entry);
    // Ends or opens every session not stopped, and hands it over.
    void Finish();

    std::size_t Duplicates() const { return duplicates; }
    // After Finish: what each monitor watched, as far as it lies in the window.
    std::vector<WatchSpan> Watched() const;
    // Before the window: the last use of each program on each computer.
    std::vector<LastUse> LastUses() const;

private:
    struct Key {
        NameId computer;
        Id128 boot;
        std::uint32_t pid;
        std::int64_t processStart;  // 0 where the entry did not say
        bool operator==(const Key&) const = default;
    };
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    struct Id128Hash {
        std::size_t operator()(const Id128& id) const;
    };
    struct Monitor {
        NameId computer = 0;
        Id128 run{};  // zero for entries without a monitor of their own (legacy)
        Id128 boot{};
        Seconds first = 0;
        Seconds last = 0;
        bool ended = false;
        std::optional<Seconds> watchedSince;
        bool heardAfterWatch = false;
        std::uint32_t intervalMs = 0;
        std::vector<NameId> watched;
        std::vector<std::string> watchedKeys;  // case-folded
    };
    using MonitorIndex = std::uint32_t;
    struct Watcher {
        MonitorIndex monitor;
        Seconds since;  // its first sighting
    };
    // Laid out so that a stop reads the first three cache lines only.
    struct Instance {
        SessionId id = 0;
        NameId program = 0;
        NameId user = kNoName;
        Seconds start = 0;
        Seconds lastSeen = 0;               // the latest end of watching said for it
        std::optional<Seconds> stoppedAt;   // the latest sighting of a monitor that stopped it
        bool begun = false;                 // told to the sink before its end
        bool foreseen = false;              // its end too
        bool stopped = false;               // its session was handed over
        SmallList<Watcher, 1> watchers;     // the monitors that watch it now
        SmallList<MonitorIndex, 2> seenBy;  // every monitor that wrote of it
        EntryOrigin stopOrigin;
        EntryOrigin startOrigin;
    };

    struct BootSpan {
        Id128 boot;
        Seconds first;
        Seconds last;
    };

    MonitorIndex MonitorOf(const Entry& entry);
    MonitorIndex FindMonitor(const Entry& entry);
    void NoteComputer(NameId computer);
    void NoteBoot(const Entry& entry);
    void Start(MonitorIndex monitor, const Key& key, const Entry& entry);
    void Join(Instance& instance, MonitorIndex monitor, const Entry& entry);
    void Stop(MonitorIndex monitor, const Key& key, const Entry& entry);
    void Unwatched(MonitorIndex monitor, const Key& key, const Entry& entry);
    void Watch(MonitorIndex monitor, const Entry& entry);
    Instance& Unseen(MonitorIndex monitor, const Key& key, const Entry& entry);
    static Watcher* WatcherOf(Instance& instance, MonitorIndex monitor);
    static Seconds LastSighting(Instance& instance, MonitorIndex monitor, const Entry& entry);
    Instance& Create(const Key& key, const Entry& entry);
    void Emit(const Key& key, const Instance& instance, Seconds end, SessionEnd ending);
    std::optional<Session> SessionOf(const Key& key, const Instance& instance, Seconds end,
                                     SessionEnd ending) const;
    Seconds EndOf(const Instance& instance, Seconds end, SessionEnd ending) const;
    std::pair<Seconds, SessionEnd> Undecided(const Key& key, const Instance& instance) const;
    bool Foreseeable(const Instance& instance) const;
    bool InWindow(const Instance& instance) const;
    Seconds EndSoFar(const Key& key, const Instance& instance) const;
    void Settle();
    void ForgetOldStops(Seconds now);
    bool BootedAgain(const Monitor& monitor) const;
    bool StillWatches(const Monitor& monitor) const;
    bool HasLooked(const Monitor& monitor) const;
    bool WatchesProgram(const Monitor& monitor, NameId program) const;
    void Close(const Key& key, Instance& instance);
    static void Leave(Instance& instance, MonitorIndex monitor);
    std::optional<Seconds> GoneBy(const Key& key, const Instance& instance) const;
    void Decide(const Key& key, Instance& instance);

    Window window;
    const NameTable& programs;
    SessionSink& sink;
    FlatMap<Key, Instance, KeyHash> instances;
    SessionId nextId = 0;
    std::optional<Seconds> latest;  // the latest entry's time
    Seconds slowestRefresh = 0;
    std::size_t sinceSettle = 0;  // entries
    std::size_t settleEvery = 1;
    Seconds settleAt = 0;
    std::vector<Monitor> monitors;
    std::unordered_map<Id128, MonitorIndex, Id128Hash> monitorIds;
    // Legacy entries: one monitor per computer and boot.
    struct LegacyHash {
        std::size_t operator()(const std::pair<NameId, Id128>& key) const;
    };
    std::unordered_map<std::pair<NameId, Id128>, MonitorIndex, LegacyHash> legacyMonitors;
    // By computer: its monitors, its boots, and the monitor of its latest entry (mostly the
    // next entry's too).
    std::vector<std::vector<MonitorIndex>> monitorsOf;
    std::vector<std::vector<BootSpan>> bootsOf;
    std::vector<MonitorIndex> latestMonitorOf;
    std::map<std::pair<NameId, NameId>, Seconds> lastUses;
    std::size_t duplicates = 0;
    std::size_t pruneAt = 1024;
};

}  // namespace tarnweld::report
