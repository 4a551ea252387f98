/*
 * Turns a finished report into rows of text cells, a heading first, for one of three tables:
 * sessions, unused programs or figures. ReportTable picks the table from the report's options,
 * ReportCells builds it whole, and FiguresHeading and FiguresCells give the figures a row at a
 * time. All of them format through CellWriter, whose style chooses between text for people and
 * plain values. IsNumberColumn tells which columns hold numbers by fixed positions, so these must
 * follow any change in the order of the cells.
 */
#include "report/ReportCells.h"

#include <algorithm>
#include <array>
#include <cstdio>

#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

// Columns of numbers, counted from the first figure or from the row's start.
constexpr std::array<std::size_t, 8> kFigureNumbers = {0, 1, 2, 3, 4, 7, 9, 11};
// The pid and the run time in SessionRow.
constexpr std::array<std::size_t, 2> kSessionNumbers = {2, 6};
// The sessions column in UnusedCells.
constexpr std::array<std::size_t, 1> kUnusedNumbers = {4};

// Formats the cells of one report in one style. It keeps a reference to the report, so it must not
// outlive it.
class CellWriter {
public:
    CellWriter(const ReportData& data, CellStyle cellStyle) : report(data), style(cellStyle) {}

    // 3725 seconds give 1:02:05 for people and 3725 otherwise.
    std::string Duration(Seconds duration) const {
        return style == CellStyle::People ? HoursText(duration) : std::to_string(duration);
    }
    // People get the time in the report's zone, the other style gets UTC, so its output doesn't
    // depend on the zone.
    std::string Time(Seconds time) const {
        return style == CellStyle::People ? report.zone.DateTimeText(time) : IsoUtcText(time);
    }
    std::string Time(const std::optional<Seconds>& time) const {
        return time ? Time(*time) : std::string();
    }
    std::string Computer(NameId id) const {
        return text::EscapedText(report.names.computers.Name(id));
    }
    std::string Program(NameId id) const {
        return text::EscapedText(report.names.programs.Name(id));
    }
    // A session without a known user gives an empty cell; kNoName is caught before the name table
    // is asked.
    std::string User(NameId id) const {
        return id == kNoName ? std::string() : text::EscapedText(report.names.users.Name(id));
    }
    // Without sessions there is no peak, so the cell stays empty instead of showing a time that
    // means nothing.
    std::string Reached(const Figures& figures, const Peak& peak) const {
        return figures.sessions > 0 ? Time(peak.at) : std::string();
    }

    // The group columns come first, in the order of groupBy, then thirteen figures. FiguresRow
    // must push its cells in the same order. Outside the People style the names of the durations
    // say that they are in seconds.
    CellRow FiguresHeading() const {
        CellRow row;
        for (const GroupField field : report.groupBy) {
            row.push_back(GroupFieldName(field));
        }
        const bool people = style == CellStyle::People;
        for (const char* name :
             {"sessions", "open", people ? "run time" : "run seconds",
              people ? "in use" : "in use seconds", people ? "longest" : "longest seconds",
              "first start", "last stop", "peak", "peak reached", "peak computers",
              "computers reached", "peak users", "users reached"}) {
            row.emplace_back(name);
        }
        return row;
    }

    // A null usage makes the total row, which has no group values of its own.
    CellRow FiguresRow(const UsageRow* usage, const Figures& figures) const {
        CellRow row;
        for (const GroupField field : report.groupBy) {
            if (!usage) {
                // The first group cell says "total" and the others are blank, which keeps the
                // figures under their headings: grouped by computer and user, the row starts with
                // "total" and "". Without grouping there is no label at all.
                row.emplace_back(row.empty() ? "total" : "");
                continue;
            }
            switch (field) {
                case GroupField::Computer:
                    row.push_back(Computer(usage->computer));
                    break;
                case GroupField::Program:
                    row.push_back(Program(usage->program));
                    break;
                case GroupField::User:
                    row.push_back(User(usage->user));
                    break;
                case GroupField::Day:
                    row.push_back(report.zone.DateText(usage->day));
                    break;
                case GroupField::Month:
                    row.push_back(report.zone.MonthText(usage->month));
                    break;
            }
        }
        row.push_back(std::to_string(figures.sessions));
        row.push_back(std::to_string(figures.open));
        row.push_back(Duration(figures.runTime));
        row.push_back(Duration(figures.inUse));
        row.push_back(Duration(figures.longest));
        row.push_back(Time(figures.firstStart));
        row.push_back(Time(figures.lastStop));
        row.push_back(std::to_string(figures.instances.count));
        row.push_back(Reached(figures, figures.instances));
        row.push_back(std::to_string(figures.computers.count));
        row.push_back(Reached(figures, figures.computers));
        row.push_back(std::to_string(figures.users.count));
        row.push_back(Reached(figures, figures.users));
        return row;
    }

    CellRow SessionHeading() const {
        return {"computer",
                "program",
                "pid",
                "user",
                "start",
                "stop",
                style == CellStyle::People ? "run time" : "run seconds",
                "end"};
    }

    // An open session has an empty stop cell, but its run time is still counted up to the end it
    // carries.
    CellRow SessionRow(const Session& session) const {
        return {Computer(session.computer),
                Program(session.program),
                std::to_string(session.pid),
                User(session.user),
                Time(session.start),
                session.IsOpen() ? std::string() : Time(session.end),
                Duration(session.end - session.start),
                SessionEndName(session.ending)};
    }

    static CellRow UnusedHeading() {
        return {"computer", "program", "watched from", "watched to", "sessions", "not used since"};
    }

    // The sessions cell is a constant, as these rows stand for programs without any.
    CellRow UnusedCells(const UnusedRow& row) const {
        return {Computer(row.computer),
                Program(row.program),
                Time(row.watchedFrom),
                Time(row.watchedTo),
                "0",
                Time(row.lastUse)};
    }

private:
    const ReportData& report;
    CellStyle style;
};

template <std::size_t N>
bool Holds(const std::array<std::size_t, N>& columns, std::size_t column) {
    return std::find(columns.begin(), columns.end(), column) != columns.end();
}

}  // namespace

// The switch has no default, so a compiler that checks enum switches can point out a new field
// without a name. The empty string after it is for values outside the enumerators.
std::string GroupFieldName(GroupField field) {
    switch (field) {
        case GroupField::Computer:
            return "computer";
        case GroupField::Program:
            return "program";
        case GroupField::User:
            return "user";
        case GroupField::Day:
            return "day";
        case GroupField::Month:
            return "month";
    }
    return {};
}

std::string SessionEndName(SessionEnd ending) {
    switch (ending) {
        case SessionEnd::Stop:
            return "stop";
        case SessionEnd::Unwatched:
            return "watching ended";
        case SessionEnd::Unknown:
            return "unknown end";
        case SessionEnd::Open:
            return "open";
    }
    return {};
}

// Hours aren't wrapped into days: 90061 seconds are 25 hours, 1 minute and 1 second, written
// 25:01:01. The precision .2 pads minutes and seconds with a zero.
std::string HoursText(Seconds duration) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%.2lld:%.2lld", static_cast<long long>(duration / 3600),
                  static_cast<long long>(duration % 3600 / 60),
                  static_cast<long long>(duration % 60));
    return text;
}

CellRow FiguresHeading(const ReportData& report, CellStyle style) {
    return CellWriter(report, style).FiguresHeading();
}

// A null row gives the total row, with the figures passed in.
CellRow FiguresCells(const ReportData& report, const UsageRow* row, const Figures& figures,
                     CellStyle style) {
    return CellWriter(report, style).FiguresRow(row, figures);
}

// The list of sessions wins when both lists are asked for; the figures are what remains when
// neither is.
CellTable ReportTable(const ReportData& report) {
    if (report.listSessions) {
        return CellTable::Sessions;
    }
    return report.listUnused ? CellTable::Unused : CellTable::Figures;
}

// The heading is there even when the report has no rows, and the figures end with the total row.
std::vector<CellRow> ReportCells(const ReportData& report, CellTable table, CellStyle style) {
    const CellWriter writer(report, style);
    std::vector<CellRow> rows;
    switch (table) {
        case CellTable::Sessions:
            rows.push_back(writer.SessionHeading());
            for (const Session& session : report.sessions) {
                rows.push_back(writer.SessionRow(session));
            }
            break;
        case CellTable::Unused:
            rows.push_back(CellWriter::UnusedHeading());
            for (const UnusedRow& row : report.unused) {
                rows.push_back(writer.UnusedCells(row));
            }
            break;
        case CellTable::Figures:
            rows.push_back(writer.FiguresHeading());
            for (const UsageRow& row : report.rows) {
                rows.push_back(writer.FiguresRow(&row, row.figures));
            }
            rows.push_back(writer.FiguresRow(nullptr, report.total));
            break;
    }
    return rows;
}

bool IsNumberColumn(const ReportData& report, CellTable table, std::size_t column) {
    switch (table) {
        case CellTable::Sessions:
            return Holds(kSessionNumbers, column);
        case CellTable::Unused:
            return Holds(kUnusedNumbers, column);
        case CellTable::Figures:
            break;
    }
    // Group columns are never numbers, and the figures' positions count from after them. Grouped
    // by computer and day, column 9 is figure 7, the peak, a number, while column 7 is figure 5,
    // the first start, which isn't. The comparison comes first because the unsigned subtraction
    // would wrap around for a group column.
    return column >= report.groupBy.size() && Holds(kFigureNumbers, column - report.groupBy.size());
}

}  // namespace tarnweld::report
