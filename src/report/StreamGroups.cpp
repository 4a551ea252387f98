/*
 * Splits streams into groups so that streams sharing a computer, a run or the holding of unused
 * entries end up together, be it directly or through other streams. One pass joins each stream to
 * the first one met with the same key, in the union-find of Joined; a second collects the streams
 * by their root.
 */
#include "report/StreamGroups.h"

#include <algorithm>
#include <cstring>
#include <limits>
#include <unordered_map>

namespace tarnweld::report {
namespace {

constexpr std::size_t kNone = std::numeric_limits<std::size_t>::max();

class Joined {
public:
    explicit Joined(std::size_t count) : parent(count) {
        for (std::size_t i = 0; i < count; ++i) {
            parent[i] = i;
        }
    }

    std::size_t Root(std::size_t at) {
        while (parent[at] != at) {
            // Each step points a node at its grandparent, which shortens the path for later calls.
            parent[at] = parent[parent[at]];
            at = parent[at];
        }
        return at;
    }
    // Joins at to the one met before with the same key, or notes it as the first.
    void Join(std::size_t& first, std::size_t at) {
        if (first == kNone) {
            first = at;
            return;
        }
        const std::size_t a = Root(first);
        const std::size_t b = Root(at);
        // The lower index becomes the root, so a set's root is its first stream.
        parent[std::max(a, b)] = std::min(a, b);
    }

private:
    std::vector<std::size_t> parent;
};

}  // namespace

std::size_t RunHash::operator()(const Id128& run) const {
    std::uint64_t low = 0;
    std::uint64_t high = 0;
    std::memcpy(&low, run.data(), sizeof low);
    std::memcpy(&high, run.data() + sizeof low, sizeof high);
    // Without the multiplication, a run with two equal halves would hash to 0 whatever they hold.
    return static_cast<std::size_t>(low ^ (high * 0x9E3779B97F4A7C15ULL));
}

std::vector<std::vector<std::size_t>> StreamGroups(const std::vector<StreamKeys>& streams) {
    Joined joined(streams.size());
    std::vector<std::size_t> byComputer;
    std::unordered_map<Id128, std::size_t, RunHash> byRun;
    std::size_t unused = kNone;
    for (std::size_t s = 0; s < streams.size(); ++s) {
        for (const NameId computer : streams[s].computers) {
            if (computer >= byComputer.size()) {
                byComputer.resize(computer + std::size_t{1}, kNone);
            }
            joined.Join(byComputer[computer], s);
        }
        for (const Id128& run : streams[s].runs) {
            joined.Join(byRun.try_emplace(run, kNone).first->second, s);
        }
        if (streams[s].holdsUnused) {
            joined.Join(unused, s);
        }
    }
    std::vector<std::vector<std::size_t>> groups;
    std::vector<std::size_t> groupOf(streams.size(), kNone);
    for (std::size_t s = 0; s < streams.size(); ++s) {
        std::size_t& group = groupOf[joined.Root(s)];
        // With streams 0 and 2 joined and 1 alone, the result is {0, 2}, {1}: the lowest stream of
        // a set opens its group, and later ones are appended in order.
        if (group == kNone) {
            group = groups.size();
            groups.emplace_back();
        }
        groups[group].push_back(s);
    }
    return groups;
}

}  // namespace tarnweld::report
