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
    std::vector<std::string> files;
    std::uint64_t bytes = 0;
};

// The journal files of a folder (its own and those of its machine-id folders, as the journal's
// library finds them) or the files named, each read once however often it is named, grouped by
// source; nullopt and the reason (with the file it concerns) in error when one cannot be read.
std::optional<std::vector<JournalSource>> JournalSources(const JournalChoice& choice,
                                                         std::string& error);

}  // namespace tarnweld::report
