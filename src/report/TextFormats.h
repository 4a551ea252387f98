#pragma once

#include <string>

#include "report/ReportCells.h"
#include "report/ReportData.h"
#include "report/ReportOptions.h"

namespace tarnweld::report {

// An aligned table for a terminal, with what was skipped said below it.
std::string TableText(const ReportData& report);

// The table in pieces, for rows written after they were kept aside: a row's cells as the table
// shows them, the widths of columns that fit them, and the row's line.
CellRow TableCells(CellRow row);
void WidenColumns(std::vector<std::size_t>& widths, const CellRow& cells);
std::string TableLine(const ReportData& report, CellTable table, const CellRow& cells,
                      const std::vector<std::size_t>& widths);

// RFC 4180, lines ending in CR LF. A cell that a spreadsheet would take for a formula gets a
// leading apostrophe, so that it stays text.
std::string CsvText(const ReportData& report);

// One JSON document: durations in seconds, times in ISO 8601 UTC.
std::string JsonText(const ReportData& report);

// JSON, and CSV of the figures, in pieces for rows written as they come: what goes before the
// rows, a row (the first or a later one), and what follows them. In one piece they are the
// text above.
std::string RowsLead(const ReportData& report, OutputFormat format);
std::string RowText(const ReportData& report, OutputFormat format, const UsageRow& row, bool first);
std::string RowsTail(const ReportData& report, OutputFormat format, bool anyRow);

// What was read and skipped, in words; empty when nothing was skipped.
std::string SkippedText(const ReportData& report);

}  // namespace tarnweld::report
