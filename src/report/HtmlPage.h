#pragma once

#include <string>

#include "report/ReportData.h"

namespace tarnweld::report {

// One page that needs nothing beyond itself: the figures, the sessions on a timeline (one row
// for each computer and program, one bar for each session, open sessions marked) and the
// sessions as a table.
std::string HtmlPage(const ReportData& report);

}  // namespace tarnweld::report
