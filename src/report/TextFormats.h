#pragma once

#include <string>

#include "report/ReportData.h"

namespace tarnweld::report {

// An aligned table for a terminal, with what was skipped said below it.
std::string TableText(const ReportData& report);

// RFC 4180, lines ending in CR LF. A cell that a spreadsheet would take for a formula gets a
// leading apostrophe, so that it stays text.
std::string CsvText(const ReportData& report);

// One JSON document: durations in seconds, times in ISO 8601 UTC.
std::string JsonText(const ReportData& report);

// What was read and skipped, in words; empty when nothing was skipped.
std::string SkippedText(const ReportData& report);

}  // namespace tarnweld::report
