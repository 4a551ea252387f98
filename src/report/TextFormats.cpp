/*
 * Turns a finished report into text: an aligned table for people, CSV or JSON. TableText, CsvText
 * and JsonText give it in one string, while RowsLead, RowText and RowsTail give CSV or JSON in
 * pieces, to be put out in that order with one RowText for each row. The JSON helpers build on
 * each other, and JsonLead and JsonTail are the two halves of one object around the groups array,
 * shared by both ways. The table needs all its rows before its first line, as the column widths
 * depend on them.
 */
#include "report/TextFormats.h"

#include <algorithm>
#include <cstddef>
#include <string_view>

#include "report/ReportCells.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

// Names are valid UTF-8 once escaped: a column is as wide as its code points.
std::size_t Width(std::string_view text) {
    // In UTF-8 the bytes of a code point after its first have the form 10xxxxxx, so counting the
    // other bytes counts code points: a two-byte letter has width 1.
    return static_cast<std::size_t>(std::count_if(text.begin(), text.end(), [](char c) {
        return (static_cast<unsigned char>(c) & 0xC0U) != 0x80U;
    }));
}

// Spreadsheets take a cell that begins with a sign such as = for a formula, so an apostrophe is
// put before it. That comes ahead of the quoting, so that it lands inside the quotes: the cell
// =a,b becomes "'=a,b". Quotes within a quoted cell are doubled.
std::string CsvCell(std::string_view cell) {
    std::string text;
    if (!cell.empty() &&
        std::string_view("=+-@\t\r").find(cell.front()) != std::string_view::npos) {
        text += '\'';
    }
    text += cell;
    if (text.find_first_of(",\"\r\n") == std::string::npos) {
        return text;
    }
    std::string quoted = "\"";
    for (const char c : text) {
        quoted += c;
        if (c == '"') {
            quoted += '"';
        }
    }
    return quoted + '"';
}

// Escaped names hold no control character; quotes and backslashes remain.
std::string JsonString(std::string_view text) {
    std::string quoted = "\"";
    for (const char c : text) {
        if (c == '"' || c == '\\') {
            quoted += '\\';
        }
        quoted += c;
    }
    return quoted + '"';
}

// A missing time is a bare null, not a string.
std::string JsonTime(const std::optional<Seconds>& time) {
    return time ? JsonString(IsoUtcText(*time)) : "null";
}

std::string JsonReached(const Figures& figures, const Peak& peak) {
    // Without sessions there is no moment at which a peak was reached, so null is written in place
    // of whatever peak.at holds.
    return JsonTime(figures.sessions > 0 ? std::optional(peak.at) : std::nullopt);
}

// Gives members without braces, as JsonGroup puts the group's fields before them in the same
// object, while JsonTail wraps them alone.
std::string JsonFigures(const Figures& figures) {
    return "\"sessions\": " + std::to_string(figures.sessions) +
           ", \"openSessions\": " + std::to_string(figures.open) +
           ", \"runSeconds\": " + std::to_string(figures.runTime) +
           ", \"longestSeconds\": " + std::to_string(figures.longest) +
           ", \"firstStart\": " + JsonTime(figures.firstStart) +
           ", \"lastStop\": " + JsonTime(figures.lastStop) +
           ", \"inUseSeconds\": " + std::to_string(figures.inUse) +
           ", \"peakInstances\": " + std::to_string(figures.instances.count) +
           ", \"peakReached\": " + JsonReached(figures, figures.instances) +
           ", \"peakComputers\": " + std::to_string(figures.computers.count) +
           ", \"peakComputersReached\": " + JsonReached(figures, figures.computers) +
           ", \"peakUsers\": " + std::to_string(figures.users.count) +
           ", \"peakUsersReached\": " + JsonReached(figures, figures.users);
}

std::string JsonName(const NameTable& names, NameId id) {
    // kNoName becomes null, which stays distinct from a name that is empty. For the others, a JSON
    // parser gives back the form EscapedText made, not the raw name.
    return id == kNoName ? "null" : JsonString(text::EscapedText(names.Name(id)));
}

std::string JsonGroup(const ReportData& report, const UsageRow& row) {
    std::string text = "{";
    for (const GroupField field : report.groupBy) {
        text += "\"" + GroupFieldName(field) + "\": ";
        switch (field) {
            case GroupField::Computer:
                text += JsonName(report.names.computers, row.computer);
                break;
            case GroupField::Program:
                text += JsonName(report.names.programs, row.program);
                break;
            case GroupField::User:
                text += JsonName(report.names.users, row.user);
                break;
            case GroupField::Day:
                text += JsonString(report.zone.DateText(row.day));
                break;
            case GroupField::Month:
                text += JsonString(report.zone.MonthText(row.month));
                break;
        }
        // The comma can follow each field without a check for the last, because the figures come
        // after it in the same object.
        text += ", ";
    }
    return text + JsonFigures(row.figures) + "}";
}

// An open session has null as its stop, but runSeconds still counts to its end field: start 100
// and end 160 give 60 seconds and no stop.
std::string JsonSession(const ReportData& report, const Session& session) {
    return "{\"computer\": " + JsonName(report.names.computers, session.computer) +
           ", \"program\": " + JsonName(report.names.programs, session.program) +
           ", \"pid\": " + std::to_string(session.pid) +
           ", \"user\": " + JsonName(report.names.users, session.user) +
           ", \"start\": " + JsonTime(session.start) +
           ", \"stop\": " + JsonTime(session.IsOpen() ? std::nullopt : std::optional(session.end)) +
           ", \"runSeconds\": " + std::to_string(session.end - session.start) +
           ", \"end\": " + JsonString(SessionEndName(session.ending)) +
           ", \"open\": " + (session.IsOpen() ? "true" : "false") + "}";
}

std::string JsonUnused(const ReportData& report, const UnusedRow& row) {
    return "{\"computer\": " + JsonName(report.names.computers, row.computer) +
           ", \"program\": " + JsonName(report.names.programs, row.program) +
           ", \"watchedFrom\": " + JsonTime(row.watchedFrom) +
           ", \"watchedTo\": " + JsonTime(row.watchedTo) +
           ", \"sessions\": 0, \"notUsedSince\": " + JsonTime(row.lastUse) + "}";
}

// Names of the table wider than this are cut, with the whole name in the other formats.
constexpr std::size_t kWidestCell = 40;

std::string CutToWidth(const std::string& cell) {
    if (Width(cell) <= kWidestCell) {
        return cell;
    }
    std::size_t kept = 0;
    std::size_t end = 0;
    for (; end < cell.size(); ++end) {
        // Breaks at the first byte of the 40th code point, so 39 are kept whole and the ellipsis
        // makes 40. Cutting at a plain byte count could split a code point.
        if ((static_cast<unsigned char>(cell[end]) & 0xC0U) != 0x80U && ++kept == kWidestCell) {
            break;
        }
    }
    return cell.substr(0, end) + "\u2026";
}

template <typename Item, typename Write>
std::string JsonArray(const std::vector<Item>& items, const Write& write) {
    std::string text = "[";
    for (const Item& item : items) {
        // The text is one character long only before the first item, so its size decides whether a
        // comma is due. An empty list stays [] on one line.
        text += text.size() == 1 ? "\n    " : ",\n    ";
        text += write(item);
    }
    return text + (items.empty() ? "]" : "\n  ]");
}

}  // namespace

// Gives one line for each kind of trouble met, and an empty string when there was none, so callers
// can append it without a check.
std::string SkippedText(const ReportData& report) {
    std::string text;
    if (report.counts.unusable > 0) {
        text += std::to_string(report.counts.unusable) +
                " entries could not be used (a field missing, given twice, not a number, or "
                "absurd) and were skipped\n";
    }
    if (report.duplicates > 0) {
        text += std::to_string(report.duplicates) + " entries were read twice and counted once\n";
    }
    if (const std::size_t untrusted = report.counts.Untrusted(); untrusted > 0) {
        text += std::to_string(untrusted) +
                " entries were left out: nothing shows that a monitor the report trusts sent them";
        std::string reasons;
        for (const auto& [reason, count] : report.counts.untrusted) {
            // The first reason opens the parenthesis and the later ones follow a semicolon, as in
            // (3 one reason; 2 another). The closing one is added after the loop, which relies on
            // the map holding a reason whenever Untrusted() is above zero.
            reasons += (reasons.empty() ? " (" : "; ") + std::to_string(count) + " " + reason;
        }
        text += reasons + ")\n";
    }
    for (const SourceProblem& problem : report.counts.problems) {
        text += "could not read " + problem.source + " whole: " + problem.reason + "\n";
    }
    if (!report.counts.problems.empty()) {
        text += "the report is incomplete\n";
    }
    return text;
}

CellRow TableCells(CellRow row) {
    for (std::string& cell : row) {
        cell = CutToWidth(cell);
    }
    return row;
}

// Widths only grow, and a longer row adds columns. Pass rows that TableCells has already cut, or a
// long name makes its column wider than what is printed.
void WidenColumns(std::vector<std::size_t>& widths, const CellRow& cells) {
    widths.resize(std::max(widths.size(), cells.size()), 0);
    for (std::size_t column = 0; column < cells.size(); ++column) {
        widths[column] = std::max(widths[column], Width(cells[column]));
    }
}

std::string TableLine(const ReportData& report, CellTable table, const CellRow& cells,
                      const std::vector<std::size_t>& widths) {
    std::string line;
    for (std::size_t column = 0; column < cells.size(); ++column) {
        // The row must have gone through WidenColumns with these widths: both numbers are
        // unsigned, so a cell wider than its column would wrap to a huge padding, and a column not
        // in widths would be read out of bounds.
        const std::string padding(widths[column] - Width(cells[column]), ' ');
        line += column == 0 ? "" : "  ";
        line += IsNumberColumn(report, table, column) ? padding + cells[column]
                                                      : cells[column] + padding;
    }
    // Padding after the last cell is dropped. On a line of spaces alone the search gives npos, and
    // npos + 1 is 0, so the whole line is erased.
    line.erase(line.find_last_not_of(' ') + 1);
    return line + '\n';
}

std::string TableText(const ReportData& report) {
    const CellTable table = ReportTable(report);
    std::vector<CellRow> rows = ReportCells(report, table, CellStyle::People);
    std::vector<std::size_t> widths;
    // Every row is cut and measured before any is written, since even the last may widen a column.
    for (CellRow& row : rows) {
        row = TableCells(std::move(row));
        WidenColumns(widths, row);
    }
    std::string text;
    for (const CellRow& row : rows) {
        text += TableLine(report, table, row, widths);
    }
    return text + SkippedText(report);
}

namespace {

std::string CsvLine(const CellRow& row) {
    std::string text;
    for (std::size_t column = 0; column < row.size(); ++column) {
        text += column == 0 ? "" : ",";
        text += CsvCell(row[column]);
    }
    return text + "\r\n";
}

// Stops right after the "groups" key, so that the array can follow whole from JsonArray or row by
// row through RowsLead.
std::string JsonLead(const ReportData& report) {
    std::string text = "{\n  \"since\": ";
    // A start that was not given is written as null, although window.since still has a value.
    text += JsonTime(report.sinceGiven ? std::optional(report.window.since) : std::nullopt);
    text += ",\n  \"until\": " + JsonTime(report.window.until);
    text += ",\n  \"timeZone\": ";
    text += report.zone.IsLocal() ? "\"local\"" : "\"UTC\"";
    text += ",\n  \"groupedBy\": [";
    for (std::size_t i = 0; i < report.groupBy.size(); ++i) {
        text += (i == 0 ? "\"" : ", \"") + GroupFieldName(report.groupBy[i]) + "\"";
    }
    return text + "],\n  \"groups\": ";
}

std::string JsonTail(const ReportData& report) {
    // Begins with a comma because it continues the object after the groups array, and its last
    // brace closes the one JsonLead opened.
    std::string text = ",\n  \"total\": {" + JsonFigures(report.total) + "}";
    // Unless asked for, the sessions and unused lists are left out with their keys, so a reader
    // can tell that from an empty list.
    if (report.listSessions) {
        text += ",\n  \"sessions\": " + JsonArray(report.sessions, [&](const Session& session) {
                    return JsonSession(report, session);
                });
    }
    if (report.listUnused) {
        text += ",\n  \"unused\": " + JsonArray(report.unused, [&](const UnusedRow& row) {
                    return JsonUnused(report, row);
                });
    }
    text += ",\n  \"entriesRead\": " + std::to_string(report.counts.entries);
    text += ",\n  \"unusableEntries\": " + std::to_string(report.counts.unusable);
    text += ",\n  \"duplicateEntries\": " + std::to_string(report.duplicates);
    text += ",\n  \"untrustedEntries\": " + std::to_string(report.counts.Untrusted());
    text += ",\n  \"untrusted\": {";
    for (const auto& [reason, count] : report.counts.untrusted) {
        // Each pair ends in a digit, so the text ends with a brace only before the first one. The
        // problems below use the bracket in the same way.
        text +=
            (text.ends_with('{') ? "" : ", ") + JsonString(reason) + ": " + std::to_string(count);
    }
    text += "},\n  \"problems\": [";
    for (const SourceProblem& problem : report.counts.problems) {
        text += (text.ends_with('[') ? "" : ", ") + std::string("{\"file\": ") +
                JsonString(problem.source) + ", \"reason\": " + JsonString(problem.reason) + "}";
    }
    text += "],\n  \"complete\": ";
    // Only a source that could not be read whole makes the report incomplete; unusable, duplicate
    // and untrusted entries do not.
    text += report.counts.problems.empty() ? "true" : "false";
    return text + "\n}\n";
}

}  // namespace

std::string JsonText(const ReportData& report) {
    return JsonLead(report) +
           JsonArray(report.rows, [&](const UsageRow& row) { return JsonGroup(report, row); }) +
           JsonTail(report);
}

// Holds rows alone: the notes of SkippedText go into the table's text, not into CSV.
std::string CsvText(const ReportData& report) {
    std::string text;
    for (const CellRow& row : ReportCells(report, ReportTable(report), CellStyle::Programs)) {
        text += CsvLine(row);
    }
    return text;
}

std::string RowsLead(const ReportData& report, OutputFormat format) {
    // The bracket opened here is closed by RowsTail, even when no row comes between.
    return format == OutputFormat::Json ? JsonLead(report) + "["
                                        : CsvLine(FiguresHeading(report, CellStyle::Programs));
}

std::string RowText(const ReportData& report, OutputFormat format, const UsageRow& row,
                    bool first) {
    if (format == OutputFormat::Json) {
        // The separators match those of JsonArray, so first must be true for the first row and
        // false for the rest, or the commas come out wrong.
        return (first ? "\n    " : ",\n    ") + JsonGroup(report, row);
    }
    return CsvLine(FiguresCells(report, &row, row.figures, CellStyle::Programs));
}

std::string RowsTail(const ReportData& report, OutputFormat format, bool anyRow) {
    if (format == OutputFormat::Json) {
        // anyRow must say whether a row was written, so that an empty array closes as [] just as
        // JsonArray writes it.
        return (anyRow ? "\n  ]" : "]") + JsonTail(report);
    }
    // The null row takes the place of a group, and the figures are those of the whole report.
    return CsvLine(FiguresCells(report, nullptr, report.total, CellStyle::Programs));
}

}  // namespace tarnweld::report
