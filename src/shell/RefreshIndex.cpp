/*
 * Answers, for one refresh, which snapshot entries match a watched name, which tracked instances
 * still run and when a name was last seen. The constructor makes an empty bucket per watched name,
 * fills the buckets from the snapshot and then registers the records already tracked. Watched
 * names match by caseless key, while instances and name groups go by the exact name. The index
 * holds pointers to snapshot entries and records and views of their names, so both must stay in
 * place while it is used.
 */
#include "shell/RefreshIndex.h"

#include <algorithm>

namespace tarnweld {

namespace {

// A shared empty result, so that Matching can return a reference even for a name without a bucket.
const std::vector<const ProcessEntry*> kNoEntries;

}  // namespace

std::size_t RefreshIndex::InstanceHash::operator()(const Instance& instance) const {
    // Cut to the width of a hash where that is 32 bits.
    return std::hash<std::string_view>{}(instance.name) ^
           static_cast<std::size_t>(instance.pid * 0x9e3779b97f4a7c15ULL);
}

RefreshIndex::RefreshIndex(const platform::ProcessSource& processes,
                           const CProcessList<ProcessEntry>& snapshot,
                           std::span<const std::string> watchedNames,
                           CProcessList<WatchedProcess>& watchedList)
    : source(processes) {
    std::string key;
    for (const std::string& watched : watchedNames) {
        source.CaselessKey(watched, key);
        // A name given twice, or in another letter case, yields the same key and adds no second
        // bucket.
        matching.try_emplace(key);
    }
    // The buckets must exist by now, as IndexSnapshot skips every entry whose key has none.
    IndexSnapshot(snapshot);
    for (WatchedProcess& record : watchedList) {
        Tracked(record);
    }
}

void RefreshIndex::IndexSnapshot(const CProcessList<ProcessEntry>& snapshot) {
    std::string key;
    for (const ProcessEntry& entry : snapshot) {
        source.CaselessKey(entry.name, key);
        if (const auto found = matching.find(key); found != matching.end()) {
            found->second.push_back(&entry);
            running.insert({entry.name, entry.pid});
        }
    }
}

const std::vector<const ProcessEntry*>& RefreshIndex::Matching(std::string_view watchedName) const {
    std::string key;
    source.CaselessKey(watchedName, key);
    const auto found = matching.find(key);
    return found != matching.end() ? found->second : kNoEntries;
}

bool RefreshIndex::IsRunning(const WatchedProcess& record) const {
    return running.contains({record.name, record.pid});
}

WatchedProcess* RefreshIndex::FindTracked(std::string_view name, std::uint32_t pid) const {
    const auto found = tracked.find({name, pid});
    return found != tracked.end() ? found->second : nullptr;
}

RefreshIndex::NameGroup& RefreshIndex::GroupOf(std::string_view name) {
    auto found = groups.find(name);
    if (found == groups.end()) {
        found = groups.try_emplace(std::string(name)).first;
    }
    return found->second;
}

std::uint64_t RefreshIndex::LatestSighting(std::string_view name) {
    const auto found = groups.find(name);
    if (found == groups.end()) {
        return 0;
    }
    NameGroup& group = found->second;
    // The kept maximum was given up by Sighted or Untracked, so it is found again from the group's
    // records; with none left it is 0.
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
        // While latestKnown is false this may be too low, which does no harm: LatestSighting
        // starts again from 0 before it returns a value.
        group.latest = std::max(group.latest, now);
    }
    record.lastSeenTick = now;
}

void RefreshIndex::Tracked(WatchedProcess& record) {
    tracked.emplace(Instance{record.name, record.pid}, &record);
    NameGroup& group = GroupOf(record.name);
    group.records.push_back(&record);
    group.latest = std::max(group.latest, record.lastSeenTick);
}

void RefreshIndex::Untracked(const WatchedProcess& record) {
    // The stored key views the record's own name, so it has to go while the record is still alive.
    tracked.erase({record.name, record.pid});
    NameGroup& group = GroupOf(record.name);
    std::erase(group.records, &record);
    // Only a record that holds the maximum can lower it by leaving: if the latest is 80, losing
    // one last seen at 50 changes nothing.
    if (record.lastSeenTick == group.latest) {
        group.latestKnown = false;
    }
}

}  // namespace tarnweld
