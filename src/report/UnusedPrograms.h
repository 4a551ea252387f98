#pragma once

#include <set>
#include <utility>
#include <vector>

#include "report/ReportData.h"
#include "report/SessionBuilder.h"

namespace tarnweld::report {

// Each name a monitor watched on a computer in the window that no session of the window
// matches there (as the monitor matches names), with the end of the last session before the
// window that it matches. Rows by computer, then by name, each name once per computer (the
// first spelling met).
std::vector<UnusedRow> UnusedPrograms(const std::vector<WatchSpan>& watched,
                                      const std::set<std::pair<NameId, NameId>>& used,
                                      const std::vector<LastUse>& lastUses,
                                      const ReportNames& names);

}  // namespace tarnweld::report
