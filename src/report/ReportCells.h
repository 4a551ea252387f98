#pragma once

#include <string>
#include <vector>

#include "report/ReportData.h"

namespace tarnweld::report {

using CellRow = std::vector<std::string>;

// How cells are written: for people (durations as hours:minutes:seconds, times in the
// report's zone) or for programs (seconds, ISO 8601 in UTC).
enum class CellStyle { People, Programs };

// Which table: the figures, the sessions or the unused programs.
enum class CellTable { Figures, Sessions, Unused };

// The report as rows of cells, the heading first: the figures of each group and the total
// row, one row for each session, or one for each unused program. Names are escaped as the log
// line escapes them.
CellTable ReportTable(const ReportData& report);
std::vector<CellRow> ReportCells(const ReportData& report, CellTable table, CellStyle style);

// The figures table a row at a time: its heading, and a group's row (the total's for null).
CellRow FiguresHeading(const ReportData& report, CellStyle style);
CellRow FiguresCells(const ReportData& report, const UsageRow* row, const Figures& figures,
                     CellStyle style);

// Whether the column holds numbers, which a table aligns to the right.
bool IsNumberColumn(const ReportData& report, CellTable table, std::size_t column);

// "computer", "program", "user", "day", "month".
std::string GroupFieldName(GroupField field);

// "stop", "watching ended", "unknown end", "open".
std::string SessionEndName(SessionEnd ending);

// Hours (as many digits as needed), minutes and seconds.
std::string HoursText(Seconds duration);

}  // namespace tarnweld::report
