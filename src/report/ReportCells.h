#pragma once

#include <string>
#include <vector>

#include "report/ReportData.h"

namespace tarnweld::report {

using CellRow = std::vector<std::string>;

// How cells are written: for people (durations as hours:minutes:seconds, times in the
// report's zone) or for programs (seconds, ISO 8601 in UTC).
enum class CellStyle { People, Programs };

// The report as rows of cells, the heading first: the figures of each group and the total
// row, or one row for each session. Names are escaped as the log line escapes them.
std::vector<CellRow> ReportCells(const ReportData& report, CellStyle style);
std::vector<CellRow> FigureCells(const ReportData& report, CellStyle style);
std::vector<CellRow> SessionCells(const ReportData& report, CellStyle style);

// Whether the column holds numbers, which a table aligns to the right.
bool IsNumberColumn(const ReportData& report, bool sessionCells, std::size_t column);

// "computer", "program", "day".
std::string GroupFieldName(GroupField field);

// Hours (as many digits as needed), minutes and seconds.
std::string HoursText(Seconds duration);

}  // namespace tarnweld::report
