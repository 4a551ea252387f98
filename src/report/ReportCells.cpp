#include "report/ReportCells.h"

#include <algorithm>
#include <cstdio>

#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

constexpr std::size_t kPidColumn = 2;
constexpr std::size_t kRunTimeColumn = 5;

class CellWriter {
public:
    CellWriter(const ReportData& data, CellStyle cellStyle) : report(data), style(cellStyle) {}

    std::string Duration(Seconds duration) const {
        return style == CellStyle::People ? HoursText(duration) : std::to_string(duration);
    }
    std::string Time(Seconds time) const {
        return style == CellStyle::People ? report.zone.DateTimeText(time) : IsoUtcText(time);
    }
    std::string Time(const std::optional<Seconds>& time) const {
        return time ? Time(*time) : std::string();
    }
    std::string Computer(NameId id) const { return text::EscapedText(report.computers.Name(id)); }
    std::string Program(NameId id) const { return text::EscapedText(report.programs.Name(id)); }

    CellRow FiguresHeading() const {
        CellRow row;
        for (const GroupField field : report.groupBy) {
            row.push_back(GroupFieldName(field));
        }
        const bool people = style == CellStyle::People;
        for (const char* name : {"sessions", "open", people ? "run time" : "run seconds",
                                 people ? "longest" : "longest seconds", "first start", "last stop",
                                 "peak", "peak reached"}) {
            row.emplace_back(name);
        }
        return row;
    }

    CellRow FiguresRow(const UsageRow* usage, const Figures& figures) const {
        CellRow row;
        for (const GroupField field : report.groupBy) {
            if (!usage) {
                row.emplace_back(row.empty() ? "total" : "");
            } else if (field == GroupField::Computer) {
                row.push_back(Computer(usage->computer));
            } else if (field == GroupField::Program) {
                row.push_back(Program(usage->program));
            } else {
                row.push_back(report.zone.DateText(usage->day));
            }
        }
        row.push_back(std::to_string(figures.sessions));
        row.push_back(std::to_string(figures.open));
        row.push_back(Duration(figures.runTime));
        row.push_back(Duration(figures.longest));
        row.push_back(Time(figures.firstStart));
        row.push_back(Time(figures.lastStop));
        row.push_back(std::to_string(figures.peak));
        row.push_back(figures.sessions > 0 ? Time(figures.peakAt) : std::string());
        return row;
    }

    CellRow SessionRow(const Session& session) const {
        return {Computer(session.computer),
                Program(session.program),
                std::to_string(session.pid),
                Time(session.start),
                session.open ? std::string() : Time(session.end),
                Duration(session.end - session.start),
                session.open ? "open" : ""};
    }

    CellRow SessionHeading() const {
        return {"computer", "program", "pid",
                "start",    "stop",    style == CellStyle::People ? "run time" : "run seconds",
                "open"};
    }

private:
    const ReportData& report;
    CellStyle style;
};

}  // namespace

std::string GroupFieldName(GroupField field) {
    switch (field) {
        case GroupField::Computer:
            return "computer";
        case GroupField::Program:
            return "program";
        case GroupField::Day:
            return "day";
    }
    return {};
}

std::string HoursText(Seconds duration) {
    char text[40];
    std::snprintf(text, sizeof text, "%lld:%.2lld:%.2lld", static_cast<long long>(duration / 3600),
                  static_cast<long long>(duration % 3600 / 60),
                  static_cast<long long>(duration % 60));
    return text;
}

std::vector<CellRow> ReportCells(const ReportData& report, CellStyle style) {
    return report.listSessions ? SessionCells(report, style) : FigureCells(report, style);
}

std::vector<CellRow> SessionCells(const ReportData& report, CellStyle style) {
    const CellWriter writer(report, style);
    std::vector<CellRow> rows{writer.SessionHeading()};
    for (const Session& session : report.sessions) {
        rows.push_back(writer.SessionRow(session));
    }
    return rows;
}

std::vector<CellRow> FigureCells(const ReportData& report, CellStyle style) {
    const CellWriter writer(report, style);
    std::vector<CellRow> rows{writer.FiguresHeading()};
    for (const UsageRow& row : report.rows) {
        rows.push_back(writer.FiguresRow(&row, row.figures));
    }
    rows.push_back(writer.FiguresRow(nullptr, report.total));
    return rows;
}

bool IsNumberColumn(const ReportData& report, bool sessionCells, std::size_t column) {
    if (sessionCells) {
        return column == kPidColumn || column == kRunTimeColumn;
    }
    const std::size_t figure = column - std::min(column, report.groupBy.size());
    return column >= report.groupBy.size() && figure != 4 && figure != 5 && figure != 7;
}

}  // namespace tarnweld::report
