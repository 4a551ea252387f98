/*
 * Records name and pid of each process a walk reports, in the order reported, and tells the walk
 * when to stop.
 */
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "platform/ProcessSource.h"

namespace tarnweld::testing {

using Processes = std::vector<std::pair<std::string, std::uint32_t>>;

// Collects what a walk reports; can end the walk after a number of processes.
class ProcessCollector : public platform::ProcessVisitor {
public:
    explicit ProcessCollector(std::optional<std::size_t> limit = std::nullopt) : stopAfter(limit) {}
    virtual ~ProcessCollector() = default;
    ProcessCollector(const ProcessCollector&) = delete;
    ProcessCollector& operator=(const ProcessCollector&) = delete;

    bool OnProcessFound(std::string_view name, std::uint32_t pid) override {
        found.emplace_back(std::string(name), pid);
        // The process is stored before the limit is tested. With a limit of 2 the second call sees
        // 2 < 2, returns false and leaves two entries; a limit of 0 still records one.
        return !stopAfter || found.size() < *stopAfter;
    }

    bool Has(std::uint32_t pid) const {
        return std::any_of(found.begin(), found.end(),
                           [pid](const auto& process) { return process.second == pid; });
    }

    // By pid.
    Processes Sorted() const {
        // Sorts a copy, so found keeps the order of the walk.
        Processes sorted = found;
        std::sort(sorted.begin(), sorted.end(),
                  [](const auto& a, const auto& b) { return a.second < b.second; });
        return sorted;
    }

    Processes found;

private:
    std::optional<std::size_t> stopAfter;
};

}  // namespace tarnweld::testing
