#include "report/SessionBuilder.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "events/EventModel.h"
#include "report/WatchedName.h"

namespace tarnweld::report {
namespace {

// Another monitor's stop, or a copy of an entry, comes soon after the stop itself: the upload
// service sends its last entry again when it restarts.
constexpr Seconds kCopyHorizon = 3600;
// How late a checkpoint may reach the store, beyond its period and one refresh.
constexpr Seconds kDeliverySlack = 60;
// How far behind the latest entry read another entry may still tell of a moment, beyond the
// slowest refresh: a stalled journal's entries, read minutes late, and another monitor's stop.
constexpr Seconds kReadingLag = 3600;
// How far the entries' time may move on before the builder settles again, where it has read
// enough entries since for the cost to stay flat.
constexpr Seconds kSettleEvery = kReadingLag / 4;

constexpr std::uint32_t kNoMonitor = UINT32_MAX;

std::uint64_t Mix(std::uint64_t value) {
    value ^= value >> 33;
    value *= 0xFF51AFD7ED558CCDULL;
    return value ^ (value >> 33);
}

std::uint64_t Fold(const Id128& id) {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, id.data(), sizeof low);
    std::memcpy(&high, id.data() + sizeof low, sizeof high);
    return low ^ Mix(high);
}

bool IsZero(const Id128& id) {
    return std::all_of(id.begin(), id.end(), [](std::uint8_t byte) { return byte == 0; });
}

template <typename Map, typename Key>
std::pair<std::uint32_t, bool> Insert(Map& map, const Key& key, std::uint32_t next) {
    const auto [place, added] = map.try_emplace(key, next);
    return {place->second, added};
}

}  // namespace

std::size_t SessionBuilder::KeyHash::operator()(const Key& key) const {
    std::uint64_t value = Mix(Fold(key.boot) ^ key.computer);
    value = Mix(value ^ (std::uint64_t{key.pid} << 32));
    return static_cast<std::size_t>(Mix(value ^ static_cast<std::uint64_t>(key.processStart)));
}

std::size_t SessionBuilder::Id128Hash::operator()(const Id128& id) const {
    return static_cast<std::size_t>(Mix(Fold(id)));
}

std::size_t SessionBuilder::LegacyHash::operator()(const std::pair<NameId, Id128>& key) const {
    return static_cast<std::size_t>(Mix(Fold(key.second) ^ key.first));
}

SessionBuilder::SessionBuilder(Window covered, const NameTable& programNames, SessionSink& sessions)
    : window(covered), programs(programNames), sink(sessions) {}

SessionBuilder::MonitorIndex SessionBuilder::MonitorOf(const Entry& entry) {
    NoteComputer(entry.computer);
    MonitorIndex& latestHere = latestMonitorOf[entry.computer];
    // Legacy entries have a monitor for each boot.
    const bool same = latestHere < monitors.size() && monitors[latestHere].run == entry.monitor &&
                      (!IsZero(entry.monitor) || monitors[latestHere].boot == entry.boot);
    const MonitorIndex index = same ? latestHere : FindMonitor(entry);
    latestHere = index;
    Monitor& monitor = monitors[index];
    monitor.first = std::min(monitor.first, entry.time);
    monitor.last = std::max(monitor.last, entry.time);
    return index;
}

SessionBuilder::MonitorIndex SessionBuilder::FindMonitor(const Entry& entry) {
    const auto next = static_cast<MonitorIndex>(monitors.size());
    const bool legacy = IsZero(entry.monitor);
    const auto [index, added] =
        legacy ? Insert(legacyMonitors, std::pair{entry.computer, entry.boot}, next)
               : Insert(monitorIds, entry.monitor, next);
    if (added) {
        Monitor& monitor = monitors.emplace_back();
        monitor.computer = entry.computer;
        monitor.run = entry.monitor;
        monitor.boot = entry.boot;
        monitor.first = entry.time;
        monitor.last = entry.time;
        monitorsOf[entry.computer].push_back(index);
    }
    return index;
}

void SessionBuilder::NoteComputer(NameId computer) {
    if (computer >= latestMonitorOf.size()) {
        latestMonitorOf.resize(computer + std::size_t{1}, kNoMonitor);
        monitorsOf.resize(computer + std::size_t{1});
        bootsOf.resize(computer + std::size_t{1});
    }
}

void SessionBuilder::Add(const Entry& entry) {
    const MonitorIndex monitor = MonitorOf(entry);
    NoteBoot(entry);
    const Key key{entry.computer, entry.boot, entry.pid, entry.processStart.value_or(0)};
    switch (entry.kind) {
        case EntryKind::Start:
            Start(monitor, key, entry);
            break;
        case EntryKind::Stop:
            Stop(monitor, key, entry);
            break;
        case EntryKind::Unwatched:
            Unwatched(monitor, key, entry);
            break;
        case EntryKind::Watch:
            Watch(monitor, entry);
            break;
        case EntryKind::End:
            monitors[monitor].ended = true;
            break;
        case EntryKind::Checkpoint:
            break;
    }
    Monitor& writer = monitors[monitor];
    writer.heardAfterWatch =
        writer.heardAfterWatch || (entry.kind != EntryKind::Watch && writer.watchedSince &&
                                   entry.time >= *writer.watchedSince);
    if (instances.Size() >= pruneAt) {
        ForgetOldStops(entry.time);
    }
    latest = std::max(latest.value_or(entry.time), entry.time);
    if (++sinceSettle >= settleEvery ||
        (*latest >= settleAt && sinceSettle * 8 >= instances.Size())) {
        Settle();
    }
}

void SessionBuilder::NoteBoot(const Entry& entry) {
    auto& boots = bootsOf[entry.computer];
    // Mostly the boot of the entry before: it is kept first.
    auto found = std::find_if(boots.begin(), boots.end(),
                              [&](const BootSpan& span) { return span.boot == entry.boot; });
    if (found != boots.end() && found != boots.begin()) {
        std::iter_swap(found, boots.begin());
        found = boots.begin();
    }
    if (found == boots.end()) {
        boots.push_back({entry.boot, entry.time, entry.time});
        return;
    }
    found->first = std::min(found->first, entry.time);
    found->last = std::max(found->last, entry.time);
}

SessionBuilder::Watcher* SessionBuilder::WatcherOf(Instance& instance, MonitorIndex monitor) {
    const auto found =
        std::find_if(instance.watchers.begin(), instance.watchers.end(),
                     [monitor](const Watcher& watcher) { return watcher.monitor == monitor; });
    return found == instance.watchers.end() ? nullptr : &*found;
}

void SessionBuilder::Start(MonitorIndex monitor, const Key& key, const Entry& entry) {
    if (Instance* const known = instances.Find(key)) {
        Instance& instance = *known;
        if (instance.startOrigin == entry.origin) {
            ++duplicates;
            return;
        }
        // A process known by its own start is never started again: this is another monitor's
        // view of one that ended. Without it, a pid seen again after its stop is a new process.
        if (!instance.stopped || key.processStart != 0 || entry.time <= instance.lastSeen) {
            Join(instance, monitor, entry);
            return;
        }
    }
    Instance& instance = Create(key, entry);
    instance.start = entry.time;
    instance.lastSeen = entry.time;
    instance.startOrigin = entry.origin;
    Join(instance, monitor, entry);
}

SessionBuilder::Instance& SessionBuilder::Create(const Key& key, const Entry& entry) {
    Instance& instance = *instances.Emplace(key).first;
    instance = Instance{};
    instance.id = nextId++;
    instance.program = entry.program;
    return instance;
}

void SessionBuilder::Join(Instance& instance, MonitorIndex monitor, const Entry& entry) {
    if (instance.user == kNoName) {
        instance.user = entry.user;
    }
    if (instance.stopped) {
        return;
    }
    instance.start = std::min(instance.start, entry.time);
    if (!instance.seenBy.Has(monitor)) {
        instance.seenBy.Add(monitor);
    }
    if (WatcherOf(instance, monitor) == nullptr) {
        instance.watchers.Add({monitor, entry.time});
    }
}

// The last refresh that saw the instance, by the monitor that says it is gone or no longer
// watched: its first sighting plus the run time, but never after the entry itself.
Seconds SessionBuilder::LastSighting(Instance& instance, MonitorIndex monitor, const Entry& entry) {
    const auto run = static_cast<Seconds>(entry.runSeconds);
    const Watcher* watcher = WatcherOf(instance, monitor);
    const Seconds since = watcher ? watcher->since : entry.time - run;
    return std::max(instance.start, std::min(entry.time, since + run));
}

SessionBuilder::Instance& SessionBuilder::Unseen(MonitorIndex monitor, const Key& key,
                                                 const Entry& entry) {
    // Its start lies before the oldest entry read, or was lost: the run time tells it.
    Instance& instance = Create(key, entry);
    instance.user = entry.user;
    instance.start = entry.time - static_cast<Seconds>(entry.runSeconds);
    instance.lastSeen = instance.start;
    instance.seenBy.Add(monitor);
    instance.watchers.Add({monitor, instance.start});
    return instance;
}

// A stop ends the session at the monitor's last sighting. Other monitors that watch it say
// their own stop soon: the session ends at the latest sighting of them all, once each has
// stopped it or no longer watches (or, for one that vanished, when all is read).
void SessionBuilder::Stop(MonitorIndex monitor, const Key& key, const Entry& entry) {
    Instance* const known = instances.Find(key);
    if (known != nullptr && known->stopped) {
        duplicates += known->stopOrigin == entry.origin ? 1U : 0U;
        return;
    }
    Instance& instance = known != nullptr ? *known : Unseen(monitor, key, entry);
    if (instance.stopOrigin == entry.origin && instance.stoppedAt) {
        ++duplicates;
        return;
    }
    const Seconds end = LastSighting(instance, monitor, entry);
    instance.user = instance.user == kNoName ? entry.user : instance.user;
    instance.stoppedAt = std::max(instance.stoppedAt.value_or(end), end);
    instance.stopOrigin = entry.origin;
    Leave(instance, monitor);
    if (instance.watchers.Empty()) {
        Close(key, instance);
    }
}

void SessionBuilder::Close(const Key& key, Instance& instance) {
    Emit(key, instance, *instance.stoppedAt, SessionEnd::Stop);
    instance.stopped = true;
    instance.lastSeen = *instance.stoppedAt;
    instance.watchers.Clear();
    instance.seenBy.Clear();
}

void SessionBuilder::Leave(Instance& instance, MonitorIndex monitor) {
    instance.watchers.EraseIf(
        [monitor](const Watcher& watcher) { return watcher.monitor == monitor; });
}

void SessionBuilder::Unwatched(MonitorIndex monitor, const Key& key, const Entry& entry) {
    Instance* const known = instances.Find(key);
    if (known != nullptr && known->stopped) {
        return;
    }
    Instance& instance = known != nullptr ? *known : Unseen(monitor, key, entry);
    instance.lastSeen = std::max(instance.lastSeen, LastSighting(instance, monitor, entry));
    instance.user = instance.user == kNoName ? entry.user : instance.user;
    Leave(instance, monitor);
    if (instance.watchers.Empty() && instance.stoppedAt) {
        Close(key, instance);
    }
}

void SessionBuilder::Watch(MonitorIndex index, const Entry& entry) {
    Monitor& monitor = monitors[index];
    monitor.watchedSince = std::min(monitor.watchedSince.value_or(entry.time), entry.time);
    monitor.intervalMs = entry.intervalMs;
    slowestRefresh = std::max(slowestRefresh, static_cast<Seconds>(entry.intervalMs / 1000));
    monitor.watched = entry.watched;
    monitor.watchedKeys.clear();
    for (const NameId name : entry.watched) {
        monitor.watchedKeys.push_back(NameKey(programs.Name(name)));
    }
}

void SessionBuilder::Emit(const Key& key, const Instance& instance, Seconds end,
                          SessionEnd ending) {
    const auto session = SessionOf(key, instance, end, ending);
    if (!session && InWindow(instance)) {
        Seconds& last = lastUses[{key.computer, instance.program}];
        last = std::max(last, EndOf(instance, end, ending));
    }
    if (session || instance.begun) {
        sink.Ended(instance.id, session);
    }
}

// The session the report counts, cut to the window; none where it ended before the window or
// begins after it.
std::optional<Session> SessionBuilder::SessionOf(const Key& key, const Instance& instance,
                                                 Seconds end, SessionEnd ending) const {
    end = EndOf(instance, end, ending);
    if (end < window.since || !InWindow(instance)) {
        return std::nullopt;
    }
    return Session{key.computer,
                   instance.program,
                   instance.user,
                   key.pid,
                   std::max(instance.start, window.since),
                   std::min(end, window.until),
                   ending};
}

// An open session counts up to the window's end or now.
Seconds SessionBuilder::EndOf(const Instance& instance, Seconds end, SessionEnd ending) const {
    return ending == SessionEnd::Open ? std::max(instance.start, std::min(window.until, window.now))
                                      : end;
}

bool SessionBuilder::InWindow(const Instance& instance) const {
    return instance.start < window.until || instance.start <= window.since;
}

// The end the instance would have if nothing more were read, before the window's cut: later
// entries only move it on, but for those further out of order than the reading lag.
Seconds SessionBuilder::EndSoFar(const Key& key, const Instance& instance) const {
    if (instance.stoppedAt) {
        return *instance.stoppedAt;
    }
    Seconds end = instance.lastSeen;
    for (const Watcher& watcher : instance.watchers) {
        end = std::max(end, monitors[watcher.monitor].last);
    }
    const auto gone = GoneBy(key, instance);
    return gone ? std::min(end, *gone) : end;
}

// Begins the sessions the sweep may pass the start of, and tells how far it may go. Runs
// again once four times as many entries as there are instances are read, or a quarter of an
// hour of entries later once an eighth as many are: its cost per entry stays flat, and where
// it is one of several builders, each of a few computers, what it settles keeps up with the
// others.
void SessionBuilder::Settle() {
    sinceSettle = 0;
    settleEvery = std::max<std::size_t>(1024, 4 * instances.Size());
    settleAt = *latest + kSettleEvery;
    const Seconds lagging = std::min(window.until, *latest - kReadingLag - slowestRefresh);
    // An end the reading has left behind, where no monitor watches any more: later entries
    // cannot move it (but those far out of order), and the sweep need not wait for it.
    const auto settledEnd = [&](const Key& key, const Instance& instance) {
        return Foreseeable(instance) && EndSoFar(key, instance) < lagging;
    };
    Seconds before = lagging;
    instances.ForEach([&](const Key& key, const Instance& instance) {
        if (!instance.stopped && !settledEnd(key, instance)) {
            before = std::min(before, EndSoFar(key, instance));
        }
    });
    instances.ForEach([&](const Key& key, Instance& instance) {
        const Seconds start = std::max(instance.start, window.since);
        if (instance.stopped || start >= before || !InWindow(instance)) {
            return;
        }
        if (!instance.begun) {
            instance.begun = true;
            sink.Begun(instance.id, Session{key.computer, instance.program, instance.user, key.pid,
                                            start, start, SessionEnd::Open});
        }
        if (!instance.foreseen && settledEnd(key, instance)) {
            instance.foreseen = true;
            const auto [end, ending] = Undecided(key, instance);
            sink.Foreseen(instance.id, SessionOf(key, instance, end, ending));
        }
    });
    sink.Settled(before);
}

void SessionBuilder::ForgetOldStops(Seconds now) {
    instances.EraseIf([now](const Key&, const Instance& instance) {
        return instance.stopped && instance.lastSeen < now - kCopyHorizon;
    });
    pruneAt = std::max<std::size_t>(1024, instances.Size() * 2);
}

// A monitor is gone once its computer booted again after its last entry.
bool SessionBuilder::BootedAgain(const Monitor& monitor) const {
    const auto& boots = bootsOf[monitor.computer];
    return std::any_of(boots.begin(), boots.end(), [&](const BootSpan& span) {
        return span.boot != monitor.boot && span.first >= monitor.last;
    });
}

// Watching: neither ended nor gone, and heard of within a checkpoint's period of now (one
// that writes none, of an old version, watches until its computer boots again).
bool SessionBuilder::StillWatches(const Monitor& monitor) const {
    if (monitor.ended || BootedAgain(monitor)) {
        return false;
    }
    const Seconds allowance = static_cast<Seconds>(events::kCheckpointSeconds) +
                              static_cast<Seconds>(monitor.intervalMs / 1000) + kDeliverySlack;
    return IsZero(monitor.run) || window.now - monitor.last <= allowance;
}

// Whether a monitor has surely made its first refresh since it began watching: it wrote
// something after its watch entry, or a refresh interval and a minute have passed since.
bool SessionBuilder::HasLooked(const Monitor& monitor) const {
    return monitor.heardAfterWatch ||
           window.now - *monitor.watchedSince >
               static_cast<Seconds>(monitor.intervalMs / 1000) + kDeliverySlack;
}

bool SessionBuilder::WatchesProgram(const Monitor& monitor, NameId program) const {
    const std::string key = NameKey(programs.Name(program));
    return std::any_of(
        monitor.watchedKeys.begin(), monitor.watchedKeys.end(),
        [&](const std::string& watched) { return WatchedNameMatches(watched, key); });
}

// The end of an instance still watched when all is read. Stopped by one of its monitors: at
// the latest sighting of those that stopped it. Else open while one of its monitors still
// watches; else the latest moment one of them is known to have watched it. Either way no later
// than the start of a monitor of that computer and boot that watched its program and did not
// see it, which proves it gone by then.
void SessionBuilder::Decide(const Key& key, Instance& instance) {
    if (instance.stoppedAt) {
        Close(key, instance);
        return;
    }
    const auto [end, ending] = Undecided(key, instance);
    Emit(key, instance, end, ending);
}

// The end Decide gives an instance that no monitor stopped, were nothing more read.
std::pair<Seconds, SessionEnd> SessionBuilder::Undecided(const Key& key,
                                                         const Instance& instance) const {
    Seconds end = instance.lastSeen;
    SessionEnd ending = SessionEnd::Unwatched;
    bool watched = false;
    for (const Watcher& watcher : instance.watchers) {
        const Monitor& monitor = monitors[watcher.monitor];
        watched = watched || StillWatches(monitor);
        if (monitor.last > end || (monitor.last == end && !monitor.ended)) {
            end = monitor.last;
            ending = monitor.ended ? SessionEnd::Unwatched : SessionEnd::Unknown;
        }
    }
    const auto gone = GoneBy(key, instance);
    if (gone && *gone < end) {
        return {*gone, SessionEnd::Unknown};
    }
    return {end, watched && !gone ? SessionEnd::Open : ending};
}

// Whether its end is known before all is read: none of its monitors watches it any more (each
// said so, ended, or its computer booted again), so only entries further out of order than the
// reading lag could move it.
bool SessionBuilder::Foreseeable(const Instance& instance) const {
    return !instance.stoppedAt && std::all_of(instance.watchers.begin(), instance.watchers.end(),
                                              [&](const Watcher& watcher) {
                                                  const Monitor& monitor =
                                                      monitors[watcher.monitor];
                                                  return monitor.ended || BootedAgain(monitor);
                                              });
}

std::optional<Seconds> SessionBuilder::GoneBy(const Key& key, const Instance& instance) const {
    std::optional<Seconds> gone;
    // A monitor's run is listed under the computer of its first entry: entries of one run id
    // from two computers (copied or forged) leave it out of the other computer's list.
    for (const MonitorIndex other : monitorsOf[key.computer]) {
        const Monitor& monitor = monitors[other];
        const bool saw = instance.seenBy.Has(other);
        if (!saw && monitor.boot == key.boot && monitor.watchedSince &&
            *monitor.watchedSince >= instance.start && HasLooked(monitor) &&
            WatchesProgram(monitor, instance.program)) {
            gone = std::min(gone.value_or(*monitor.watchedSince), *monitor.watchedSince);
        }
    }
    return gone;
}

void SessionBuilder::Finish() {
    instances.ForEach([&](const Key& key, Instance& instance) {
        if (!instance.stopped) {
            Decide(key, instance);
        }
    });
    instances.Clear();
}

std::vector<WatchSpan> SessionBuilder::Watched() const {
    std::vector<WatchSpan> spans;
    for (const Monitor& monitor : monitors) {
        if (!monitor.watchedSince) {
            continue;
        }
        const Seconds to =
            StillWatches(monitor) ? std::min(window.until, window.now) : monitor.last;
        const Seconds from = std::max(*monitor.watchedSince, window.since);
        if (from <= std::min(to, window.until)) {
            spans.push_back({monitor.computer, monitor.watched, from, std::min(to, window.until)});
        }
    }
    return spans;
}

std::vector<LastUse> SessionBuilder::LastUses() const {
    std::vector<LastUse> uses;
    for (const auto& [where, end] : lastUses) {
        uses.push_back({where.first, where.second, end});
    }
    return uses;
}

}  // namespace tarnweld::report
