#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/JournalReader.h"
#include "report/JournalSources.h"

namespace tarnweld::report {

// Reads journal files source by source, each source through a handle of its own, spread over
// reading processes: the journal's library interleaves the files of one handle at a cost that
// grows with their number, and it cannot be shared between threads. Each process spools the
// events it reads to a temporary file; this process then merges them in time order, as one read
// of every file gives them, so that what is open at the end of one file meets its stop in the
// next, and an entry in two files is met twice in a row.
class ParallelReader {
public:
    ParallelReader(std::vector<JournalSource> sources, unsigned jobs);

    // Every usable entry that passes both filters, to events in time order; nullopt and the
    // reason in error when a file cannot be opened or a reading process fails.
    std::optional<ReadCounts> Read(const NameFilter& computerFilter,
                                   const NameFilter& programFilter, NameTable& computers,
                                   NameTable& programs, const JournalReader::EventSink& events,
                                   const JournalReader::ProgressSink& progress, std::string& error);

private:
    std::vector<JournalSource> sources;
    unsigned jobs;
};

// The processors this process may run on.
unsigned ProcessorCount();

}  // namespace tarnweld::report
