#pragma once

#include <cstdint>
#include <functional>
#include <memory_resource>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "platform/ProcessSource.h"
#include "process/ProcessEntry.h"
#include "process/ProcessList.h"
#include "shell/WatchedProcess.h"

namespace tarnweld {

// What one refresh asks of the snapshot and of the tracked instances, indexed once, so that a
// refresh costs time in proportion to processes plus instances instead of their product.
class RefreshIndex {
public:
    // Names are compared without regard to letter case as the system that reported them does;
    // a watched name matches a process by its name or by the cut name the system shows for it.
    RefreshIndex(const platform::ProcessSource& processes,
                 const CProcessList<ProcessEntry>& snapshot,
                 std::span<const std::string> watchedNames,
                 CProcessList<WatchedProcess>& watchedList);
    RefreshIndex(const RefreshIndex&) = delete;
    RefreshIndex& operator=(const RefreshIndex&) = delete;

    // Entries that the watched name matches, in snapshot order.
    std::span<const ProcessEntry* const> Matching(std::string_view watchedName) const;
    bool IsRunning(const WatchedProcess& record) const;
    WatchedProcess* FindTracked(std::string_view name, std::uint32_t pid) const;
    // The largest last sighting among instances of exactly this name; 0 when there is none.
    std::uint64_t LatestSighting(std::string_view name);

    void Sighted(WatchedProcess& record, std::uint64_t now);
    // A record made for an entry of the snapshot.
    void Tracked(WatchedProcess& record);
    // Before the record goes.
    void Untracked(const WatchedProcess& record);

private:
    // The pid first: it tells nearly every two instances apart before their names are compared.
    struct Instance {
        std::uint32_t pid;
        std::string_view name;
        bool operator==(const Instance&) const = default;
    };
    struct InstanceHash {
        std::size_t operator()(const Instance& instance) const;
    };
    struct TextHash {
        using is_transparent = void;
        std::size_t operator()(std::string_view text) const {
            return std::hash<std::string_view>{}(text);
        }
    };
    struct TrackedInstance {
        WatchedProcess* record;
        bool running;  // in the snapshot
    };
    // Instances of one exact name, with their latest sighting kept while it can be.
    struct NameGroup {
        std::pmr::vector<const WatchedProcess*> records;
        std::uint64_t latest = 0;
        bool latestKnown = true;
    };
    using Entries = std::pmr::vector<const ProcessEntry*>;

    void Track(WatchedProcess& record, bool running);
    void IndexSnapshot(const CProcessList<ProcessEntry>& snapshot);
    // The entries of the watched name that this name matches; null where it matches none. Key
    // is room for the caseless key.
    Entries* EntriesMatching(std::string_view name, std::string& key);
    NameGroup& GroupOf(std::string_view name);

    template <typename Value>
    using TextMap = std::pmr::unordered_map<std::pmr::string, Value, TextHash, std::equal_to<>>;

    // Everything the index holds lives for one refresh: it is allocated in a few large blocks
    // and freed at once, not process by process.
    std::pmr::monotonic_buffer_resource arena;
    const platform::ProcessSource& source;
    TextMap<Entries> matching{&arena};
    std::pmr::unordered_map<Instance, TrackedInstance, InstanceHash> tracked{&arena};
    TextMap<NameGroup> groups{&arena};
    // The group asked for last: a refresh asks for the instances of one name one after another.
    std::string_view lastGroupName;
    NameGroup* lastGroup = nullptr;
};

}  // namespace tarnweld
