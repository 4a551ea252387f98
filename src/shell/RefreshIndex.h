#pragma once

#include <cstdint>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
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
    // Names are compared without regard to letter case as the system that reported them does.
    RefreshIndex(const platform::ProcessSource& processes,
                 const CProcessList<ProcessEntry>& snapshot,
                 std::span<const std::string> watchedNames,
                 CProcessList<WatchedProcess>& watchedList);

    // Entries whose name equals the watched name without regard to case, in snapshot order.
    const std::vector<const ProcessEntry*>& Matching(std::string_view watchedName) const;
    bool IsRunning(const WatchedProcess& record) const;
    WatchedProcess* FindTracked(std::string_view name, std::uint32_t pid) const;
    // The largest last sighting among instances of exactly this name; 0 when there is none.
    std::uint64_t LatestSighting(std::string_view name);

    void Sighted(WatchedProcess& record, std::uint64_t now);
    void Tracked(WatchedProcess& record);
    // Before the record goes.
    void Untracked(const WatchedProcess& record);

private:
    struct Instance {
        std::string_view name;
        std::uint32_t pid;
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
    // Instances of one exact name, with their latest sighting kept while it can be.
    struct NameGroup {
        std::vector<const WatchedProcess*> records;
        std::uint64_t latest = 0;
        bool latestKnown = true;
    };

    void IndexSnapshot(const CProcessList<ProcessEntry>& snapshot);
    NameGroup& GroupOf(std::string_view name);

    template <typename Value>
    using TextMap = std::unordered_map<std::string, Value, TextHash, std::equal_to<>>;

    const platform::ProcessSource& source;
    TextMap<std::vector<const ProcessEntry*>> matching;
    std::unordered_set<Instance, InstanceHash> running;
    std::unordered_map<Instance, WatchedProcess*, InstanceHash> tracked;
    TextMap<NameGroup> groups;
};

}  // namespace tarnweld
