#include "report/StreamMerge.h"

#include <algorithm>
#include <array>
#include <compare>
#include <cstdint>
#include <cstring>
#include <queue>
#include <utility>

namespace tarnweld::report {
namespace {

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

}  // namespace

bool SpooledStream::Take(SpooledEntry& taken) {
    if (!cursor.Take(taken)) {
        return false;
    }
    Entry& entry = taken.entry;
    entry.computer = NameMaps::Mapped(names->computers, entry.computer);
    entry.program = NameMaps::Mapped(names->programs, entry.program);
    entry.user = NameMaps::Mapped(names->users, entry.user);
    for (NameId& watched : entry.watched) {
        watched = NameMaps::Mapped(names->programs, watched);
    }
    return true;
}

void MergeEntries(std::vector<SpooledStream>& streams, const std::vector<std::size_t>& which,
                  ReadCounts& counts, const EntryReader::EntrySink& entries) {
    // What tells each stream's next entry from others, side by side, as the merge compares them
    // at every step: a thousand streams' entries lie far apart.
    std::vector<EntryOrigin> origins(which.size());
    std::vector<std::uint64_t> fieldsHashes(which.size());
    const auto stream = [&](std::size_t s) -> SpooledStream& { return streams[which[s]]; };
    const auto peek = [&](std::size_t s) {
        return stream(s).cursor.Peek(origins[s], fieldsHashes[s]);
    };
    const auto later = [&](std::size_t a, std::size_t b) {
        const auto order = Order(origins[a], origins[b]);
        return order > 0 || (order == 0 && a > b);
    };
    std::priority_queue<std::size_t, std::vector<std::size_t>, decltype(later)> heads(later);
    for (std::size_t s = 0; s < which.size(); ++s) {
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
            stream(s).cursor.Skip();
        } else if (stream(s).Take(current)) {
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
            stream(heads.top()).cursor.Prefetch();
        }
    }
}

bool Unreadable(const std::vector<SpooledStream>& streams, const std::vector<std::size_t>& which) {
    return std::any_of(which.begin(), which.end(),
                       [&](std::size_t s) { return streams[s].cursor.Failed(); });
}

}  // namespace tarnweld::report
