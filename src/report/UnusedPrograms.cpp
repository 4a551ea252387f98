/*
 * Finds the watched names that saw no use. It merges the watch spans into one row per computer and
 * name key, drops the rows that a program used in the window matches, and adds the latest earlier
 * use to the rest. Matching goes through WatchedNameMatches rather than equal keys, so the keys
 * are grouped by computer and scanned, not looked up.
 */
#include "report/UnusedPrograms.h"

#include <algorithm>
#include <map>
#include <string>
#include <tuple>

#include "report/WatchedName.h"

namespace tarnweld::report {

std::vector<UnusedRow> UnusedPrograms(const std::vector<WatchSpan>& watched,
                                      const std::set<std::pair<NameId, NameId>>& used,
                                      const std::vector<LastUse>& lastUses,
                                      const ReportNames& names) {
    // Each computer and watched name, with the span of its watching.
    std::map<std::pair<NameId, std::string>, UnusedRow> rows;
    for (const WatchSpan& span : watched) {
        for (const NameId name : span.watched) {
            // The row is added only for a new key, so the first spelling stays. Later spans just
            // widen it: 10 to 20 and 15 to 30 become 10 to 30.
            const auto [place, added] =
                rows.try_emplace({span.computer, NameKey(names.programs.Name(name))},
                                 UnusedRow{span.computer, name, span.from, span.to, std::nullopt});
            place->second.watchedFrom = std::min(place->second.watchedFrom, span.from);
            place->second.watchedTo = std::max(place->second.watchedTo, span.to);
        }
    }
    // The programs of each computer by key: those used in the window, and those used before
    // it with the end of their last session.
    std::map<NameId, std::vector<std::string>> usedKeys;
    for (const auto& [computer, program] : used) {
        usedKeys[computer].push_back(NameKey(names.programs.Name(program)));
    }
    std::map<NameId, std::vector<std::pair<std::string, Seconds>>> earlierKeys;
    for (const LastUse& use : lastUses) {
        earlierKeys[use.computer].emplace_back(NameKey(names.programs.Name(use.program)), use.end);
    }
    std::erase_if(rows, [&](const auto& row) {
        // For a computer without any use this makes an empty list, which matches nothing, so its
        // rows stay.
        const auto& keys = usedKeys[row.first.first];
        return std::any_of(keys.begin(), keys.end(), [&](const std::string& key) {
            return WatchedNameMatches(row.first.second, key);
        });
    });
    for (auto& [where, row] : rows) {
        for (const auto& [key, end] : earlierKeys[where.first]) {
            if (WatchedNameMatches(where.second, key)) {
                // The first match supplies its own end and later ones can only raise it. Without a
                // match lastUse stays empty.
                row.lastUse = std::max(row.lastUse.value_or(end), end);
            }
        }
    }
    std::vector<UnusedRow> list;
    for (const auto& [key, row] : rows) {
        list.push_back(row);
    }
    // The map is ordered by computer id, so the rows must be sorted again by the computer's name.
    std::sort(list.begin(), list.end(), [&](const UnusedRow& a, const UnusedRow& b) {
        return std::tuple(names.computers.Name(a.computer),
                          NameKey(names.programs.Name(a.program))) <
               std::tuple(names.computers.Name(b.computer),
                          NameKey(names.programs.Name(b.program)));
    });
    return list;
}

}  // namespace tarnweld::report
