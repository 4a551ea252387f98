#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "report/EntryReader.h"
#include "report/JournalReader.h"
#include "report/JournalSources.h"
#include "report/SenderTrust.h"
#include "report/SessionReader.h"

namespace tarnweld::report {

// Reads journal files source by source, each source through a handle of its own, spread over
// reading processes: the journal's library interleaves the files of one handle at a cost that
// grows with their number, and it cannot be shared between threads. Each process spools the
// entries it meets to a temporary file; this process then merges them in time order, as one
// read of every file meets them, so that an entry in two files is met once. Or the sessions are
// built in processes of their own as well, those of each group of sources that share a
// computer or a monitor by one builder, and this process tells them in time order.
class ParallelReader : public EntryReader, public SessionReader {
public:
    // Nullopt and the reason in error when the folder cannot be read.
    static std::optional<ParallelReader> Open(const JournalChoice& choice, SenderTrust trust,
                                              unsigned jobs, std::string& error);

    // A reading process that fails, or a source that cannot be opened, is one of the problems.
    ReadCounts Read(ReportNames& names, const EntrySink& entries,
                    const ProgressSink& progress) override;
    SessionsRead ReadSessions(ReportNames& names, EntryFilter& filter, Window window,
                              SessionSink& sessions, const ProgressSink& progress) override;

    // Where each source was read up to, by source id: the journal's cursor of its last entry.
    // Given to ResumeAfter, a later reading reads only the entries after them.
    using Cursors = std::map<std::string, std::string>;
    void ResumeAfter(Cursors cursors) { resumeAfter = std::move(cursors); }
    const Cursors& LastCursors() const { return lastCursors; }

private:
    ParallelReader(std::vector<JournalSource> read, std::vector<std::string> listed,
                   SenderTrust trust, unsigned processes)
        : sources(std::move(read)),
          files(std::move(listed)),
          senders(std::move(trust)),
          jobs(processes) {}

    std::vector<JournalSource> sources;
    std::vector<std::string> files;  // in the order the choice lists them
    SenderTrust senders;
    unsigned jobs;
    Cursors resumeAfter;
    Cursors lastCursors;
};

// The processors this process may run on.
unsigned ProcessorCount();

}  // namespace tarnweld::report
