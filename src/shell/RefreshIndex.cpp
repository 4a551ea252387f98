#include "shell/RefreshIndex.h"

#include <algorithm>

namespace tarnweld {

// By the pid alone: instances that share one (a pid reused under another name) are few, and
// hashing every name would cost more than comparing theirs.
std::size_t RefreshIndex::InstanceHash::operator()(const Instance& instance) const {
    return static_cast<std::size_t>(instance.pid * 0x9e3779b97f4a7c15ULL);
}

RefreshIndex::RefreshIndex(const platform::ProcessSource& processes,
                           const CProcessList<ProcessEntry>& snapshot,
                           std::span<const std::string> watchedNames,
                           CProcessList<WatchedProcess>& watchedList)
    : source(processes) {
    std::string key;
    for (const std::string& watched : watchedNames) {
        source.CaselessKey(watched, key);
        matching.try_emplace(std::pmr::string(key, &arena));
    }
    tracked.reserve(static_cast<std::size_t>(watchedList.Count()));
    for (WatchedProcess& record : watchedList) {
        Track(record, false);
    }
    IndexSnapshot(snapshot);
}

// Each entry is keyed by its name and, where the system shows it cut, by the cut name too.
void RefreshIndex::IndexSnapshot(const CProcessList<ProcessEntry>& snapshot) {
    std::string key;
    for (const ProcessEntry& entry : snapshot) {
        Entries* const byName = EntriesMatching(entry.name, key);
        const std::string_view cut = source.CutName(entry.name);
        Entries* const byCutName = cut.empty() ? nullptr : EntriesMatching(cut, key);
        if (byName == nullptr && byCutName == nullptr) {
            continue;
        }
        for (Entries* const entries : {byName, byCutName != byName ? byCutName : nullptr}) {
            if (entries != nullptr) {
                entries->push_back(&entry);
            }
        }
        if (const auto known = tracked.find({entry.pid, entry.name}); known != tracked.end()) {
            known->second.running = true;
        }
    }
}

RefreshIndex::Entries* RefreshIndex::EntriesMatching(std::string_view name, std::string& key) {
    source.CaselessKey(name, key);
    const auto found = matching.find(std::string_view(key));
    return found != matching.end() ? &found->second : nullptr;
}

std::span<const ProcessEntry* const> RefreshIndex::Matching(std::string_view watchedName) const {
    std::string key;
    source.CaselessKey(watchedName, key);
    const auto found = matching.find(std::string_view(key));
    return found != matching.end() ? std::span<const ProcessEntry* const>(found->second)
                                   : std::span<const ProcessEntry* const>{};
}

bool RefreshIndex::IsRunning(const WatchedProcess& record) const {
    const auto found = tracked.find({record.pid, record.name});
    return found != tracked.end() && found->second.running;
}

WatchedProcess* RefreshIndex::FindTracked(std::string_view name, std::uint32_t pid) const {
    const auto found = tracked.find({pid, name});
    return found != tracked.end() ? found->second.record : nullptr;
}

RefreshIndex::NameGroup& RefreshIndex::GroupOf(std::string_view name) {
    if (lastGroup != nullptr && lastGroupName == name) {
        return *lastGroup;
    }
    auto found = groups.find(name);
    if (found == groups.end()) {
        found = groups.try_emplace(std::pmr::string(name, &arena)).first;
    }
    lastGroupName = found->first;
    lastGroup = &found->second;
    return found->second;
}

std::uint64_t RefreshIndex::LatestSighting(std::string_view name) {
    const auto found = groups.find(name);
    if (found == groups.end()) {
        return 0;
    }
    NameGroup& group = found->second;
    if (!group.latestKnown) {
        group.latest = 0;
        for (const WatchedProcess* record : group.records) {
            group.latest = std::max(group.latest, record->lastSeenTick);
        }
        group.latestKnown = true;
    }
    return group.latest;
}

void RefreshIndex::Sighted(WatchedProcess& record, std::uint64_t now) {
    NameGroup& group = GroupOf(record.name);
    // Only a wrapped tick count can lower the latest sighting; then it is counted afresh.
    if (group.latestKnown && record.lastSeenTick == group.latest && now < group.latest) {
        group.latestKnown = false;
    } else {
        group.latest = std::max(group.latest, now);
    }
    record.lastSeenTick = now;
}

void RefreshIndex::Tracked(WatchedProcess& record) {
    Track(record, true);
}

void RefreshIndex::Track(WatchedProcess& record, bool running) {
    tracked.emplace(Instance{record.pid, record.name}, TrackedInstance{&record, running});
    NameGroup& group = GroupOf(record.name);
    group.records.push_back(&record);
    group.latest = std::max(group.latest, record.lastSeenTick);
}

void RefreshIndex::Untracked(const WatchedProcess& record) {
    tracked.erase({record.pid, record.name});
    NameGroup& group = GroupOf(record.name);
    std::erase(group.records, &record);
    if (record.lastSeenTick == group.latest) {
        group.latestKnown = false;
    }
}

}  // namespace tarnweld
