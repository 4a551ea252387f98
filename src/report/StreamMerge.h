#pragma once

#include <cstddef>
#include <vector>

#include "report/Entry.h"
#include "report/EntryReader.h"
#include "report/EntrySpool.h"

namespace tarnweld::report {

// A reading process's names as this process's numbers.
struct NameMaps {
    std::vector<NameId> computers;
    std::vector<NameId> programs;
    std::vector<NameId> users;

    static NameId Mapped(const std::vector<NameId>& map, NameId id) {
        return id < map.size() ? map[id] : id;
    }
};

// The entries of one source as a reading process spooled them.
struct SpooledStream {
    SpoolCursor cursor;
    const NameMaps* names;

    // The entry peeked at, whole, with this process's numbers for its names.
    bool Take(SpooledEntry& taken);
};

// Hands the entries of the streams listed (in the order of the list where two are at one
// moment) to entries, in the order one read of their files meets them: by the clock of their
// boot where two come from the same boot, else by the wall clock; and each once where two
// sources hold it. Counts them.
void MergeEntries(std::vector<SpooledStream>& streams, const std::vector<std::size_t>& which,
                  ReadCounts& counts, const EntryReader::EntrySink& entries);

// Whether one of the streams listed could not be read back whole.
bool Unreadable(const std::vector<SpooledStream>& streams, const std::vector<std::size_t>& which);

}  // namespace tarnweld::report
