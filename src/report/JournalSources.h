#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "report/JournalReader.h"

namespace tarnweld::report {

// The files that one writer wrote, with one sequence of entry numbers (the file header's
// machine and sequence-number ids): read together, their entries are in the writer's order, and
// reading them costs little beside the files of other writers.
struct JournalSource {
    std::string id;  // the two ids in hexadecimal; empty for a file that is no journal file
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
};

// The journal files of a folder (as the journal's library finds them) or the files named, each
// read once however often it is named, grouped by source; a file whose header cannot be read
// is a source of its own, for its reader to say what is wrong with it. Nullopt and the reason in
// error when the folder cannot be read.
std::optional<std::vector<JournalSource>> JournalSources(const JournalChoice& choice,
                                                         std::string& error);

}  // namespace tarnweld::report
