#pragma once

#include <cstddef>
#include <vector>

#include "report/EntryFilter.h"
#include "report/EntryReader.h"
#include "report/Session.h"
#include "report/SessionBuilder.h"

namespace tarnweld::report {

// What became of the entries read, beside the sessions made of them.
struct SessionsRead {
    ReadCounts counts;
    std::size_t duplicates = 0;
    std::vector<WatchSpan> watched;
    std::vector<LastUse> lastUses;
};

// Hands an entry that the filter passes to the builder, narrowed as the filter says.
void AddFiltered(SessionBuilder& builder, EntryFilter& filter, const Entry& entry);

// A store whose reader makes the sessions itself, where it reads: the sessions of each group of
// computers built apart from the others, and handed to the sink as one builder of all of them
// would, but for their order. Names are interned in names, as by EntryReader's Read.
class SessionReader {
public:
    virtual ~SessionReader() = default;

    virtual SessionsRead ReadSessions(ReportNames& names, EntryFilter& filter, Window window,
                                      SessionSink& sessions,
                                      const EntryReader::ProgressSink& progress) = 0;
};

}  // namespace tarnweld::report
