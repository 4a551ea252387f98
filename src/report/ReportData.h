#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <vector>

#include "report/EntryReader.h"
#include "report/Figures.h"
#include "report/Session.h"
#include "report/TimeZone.h"
#include "report/UsageFigures.h"

namespace tarnweld::report {

// A watched program on a computer with no session in the window.
struct UnusedRow {
    NameId computer = 0;
    NameId program = 0;  // the name as the monitor was given it
    Seconds watchedFrom = 0;
    Seconds watchedTo = 0;
    std::optional<Seconds> lastUse;  // the end of its last session before the window
};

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
    bool listUnused = false;
    std::vector<UnusedRow> unused;
    const ReportNames& names;
    ReadCounts counts;
    std::size_t duplicates = 0;
    // The command line that lists the sessions as CSV, for a page that leaves them out.
    std::vector<std::string> sessionsCommand;
};

}  // namespace tarnweld::report
