/*
 * Prints the figures table in two passes, since a column's width is known only when its last cell
 * is. The constructor measures the heading and Add each row while spooling it; Write then measures
 * the total, reads the rows back and formats every line with the final widths. The report data is
 * held by reference and must outlive the table.
 */
#include "report/FiguresTable.h"

#include "report/ReportCells.h"
#include "report/TextFormats.h"

namespace tarnweld::report {
namespace {

bool Put(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

}  // namespace

FiguresTable::FiguresTable(const ReportData& data) : report(data) {
    WidenColumns(widths, TableCells(FiguresHeading(report, CellStyle::People)));
}

void FiguresTable::Add(const UsageRow& row) {
    WidenColumns(widths, TableCells(FiguresCells(report, &row, row.figures, CellStyle::People)));
    rows.Write(row);
}

bool FiguresTable::Write(std::FILE* stream, std::string& error) {
    const CellRow total =
        TableCells(FiguresCells(report, nullptr, report.total, CellStyle::People));
    WidenColumns(widths, total);
    const auto line = [&](const CellRow& cells) {
        return TableLine(report, CellTable::Figures, cells, widths);
    };
    bool written = Put(stream, line(TableCells(FiguresHeading(report, CellStyle::People))));
    // After a failed write the remaining rows are still read but no longer written.
    const bool read = rows.ReadBack(
        [&](const UsageRow& row) {
            written = written && Put(stream, line(TableCells(FiguresCells(report, &row, row.figures,
                                                                          CellStyle::People))));
        },
        error);
    if (!read) {
        return false;
    }
    // Flushing brings out an error that buffered writes would hide.
    written = written && Put(stream, line(total)) && Put(stream, SkippedText(report)) &&
              std::fflush(stream) == 0;
    if (!written) {
        error = "cannot write the report";
    }
    return written;
}

}  // namespace tarnweld::report
