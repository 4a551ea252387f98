#pragma once

#include <cstddef>
#include <vector>

#include "report/Entry.h"

namespace tarnweld::report {

// What ties one stream of entries to others: the builder makes one session of a process
// whatever stream tells of it, decides a session by the monitors and boots of its computer,
// and knows a monitor by its run; and an entry met in two streams counts once.
struct StreamKeys {
    std::vector<NameId> computers;
    std::vector<Id128> runs;   // none zero
    bool holdsUnused = false;  // entries not used, whose computer and run are not known
};

// A monitor's run as the key of a hash table: both halves, each random in a real one.
struct RunHash {
    std::size_t operator()(const Id128& run) const;
};

// The streams in groups that share none of them, so that the sessions of each group can be
// built apart: each group's streams in their order, the groups by their first.
std::vector<std::vector<std::size_t>> StreamGroups(const std::vector<StreamKeys>& streams);

}  // namespace tarnweld::report
