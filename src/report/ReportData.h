#pragma once

#include <cstddef>
#include <string>
#include <vector>

#include "report/Figures.h"
#include "report/JournalReader.h"
#include "report/NameTable.h"
#include "report/Session.h"
#include "report/TimeZone.h"
#include "report/UsageTable.h"

namespace tarnweld::report {

// Everything a report shows, whatever its format.
struct ReportData {
    std::vector<GroupField> groupBy;
    TimeZone zone{false};
    Window window;
    bool sinceGiven = false;
    std::vector<UsageRow> rows;
    Figures total;
    bool listSessions = false;
    std::vector<Session> sessions;  // by start; kept when listed or drawn
    const NameTable& computers;
    const NameTable& programs;
    ReadCounts counts;
    std::size_t duplicates = 0;
    // The command line that lists the sessions as CSV, for a page that leaves them out.
    std::vector<std::string> sessionsCommand;
};

}  // namespace tarnweld::report
