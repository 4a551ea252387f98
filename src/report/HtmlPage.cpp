#include "report/HtmlPage.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "report/ReportCells.h"
#include "report/TextFormats.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

constexpr int kLabelWidth = 220;
// As many characters as the label column holds at the page's 12 px.
constexpr std::size_t kLabelCharacters = 30;
constexpr int kPlotWidth = 960;
constexpr int kRowHeight = 24;
constexpr int kBarHeight = 14;
constexpr int kAxisHeight = 40;
constexpr int kCountRowHeight = 22;
// Up to this many sessions the page draws each as a bar and lists it.
constexpr std::size_t kMostSessionsShown = 3000;
constexpr Seconds kMaximumTicks = 8;

constexpr std::string_view kStyle = R"(
body { font: 14px/1.4 sans-serif; margin: 24px; color: #1d2430; background: #fff; }
h1 { font-size: 20px; margin: 0 0 4px; } h2 { font-size: 16px; margin: 28px 0 8px; }
p.window { color: #555; margin: 0 0 16px; }
table { border-collapse: collapse; }
th, td { padding: 3px 10px; border-bottom: 1px solid #dde2ea; white-space: nowrap; }
th { text-align: left; background: #eef2f7; }
td.number { text-align: right; font-variant-numeric: tabular-nums; }
tr.total td { font-weight: bold; border-top: 2px solid #8a96a8; }
svg text { font: 12px sans-serif; fill: #1d2430; }
svg .grid { stroke: #dde2ea; }
svg rect.session { fill: #3b7dd8; }
svg rect.session.open { fill: url(#open); stroke: #c2410c; stroke-width: 1; }
svg rect.session.unknown { fill: #9aa9bd; }
svg .legend-open { fill: url(#open); stroke: #c2410c; }
svg path.count { fill: #3b7dd8; }
svg circle.peak { fill: #c2410c; }
svg text.peak { fill: #c2410c; }
code { background: #eef2f7; padding: 2px 4px; }
)";

// Escaped as the log line escapes it, then for HTML.
std::string Html(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        switch (c) {
            case '&':
                escaped += "&amp;";
                break;
            case '<':
                escaped += "&lt;";
                break;
            case '>':
                escaped += "&gt;";
                break;
            case '"':
                escaped += "&quot;";
                break;
            case '\'':
                escaped += "&#39;";
                break;
            default:
                escaped += c;
        }
    }
    return escaped;
}

std::string HtmlTable(const ReportData& report, CellTable table, std::string_view tableClass) {
    const std::vector<CellRow> rows = ReportCells(report, table, CellStyle::People);
    std::string html = "<table class=\"" + std::string(tableClass) + "\">\n<tr>";
    for (const std::string& heading : rows.front()) {
        html += "<th>" + Html(heading) + "</th>";
    }
    html += "</tr>\n";
    for (std::size_t r = 1; r < rows.size(); ++r) {
        const bool total = table == CellTable::Figures && r + 1 == rows.size();
        html += total ? "<tr class=\"total\">" : "<tr>";
        for (std::size_t column = 0; column < rows[r].size(); ++column) {
            html += IsNumberColumn(report, table, column) ? "<td class=\"number\">" : "<td>";
            html += Html(rows[r][column]) + "</td>";
        }
        html += "</tr>\n";
    }
    return html + "</table>\n";
}

// Where moments go across the plot, and the axis that labels them.
class TimeScale {
public:
    TimeScale(const TimeZone& zone, Seconds from, Seconds to) : days(zone), first(from), last(to) {}

    Seconds First() const { return first; }
    Seconds Last() const { return last; }

    double X(Seconds time) const {
        const double span = last > first ? static_cast<double>(last - first) : 1.0;
        return kLabelWidth + static_cast<double>(time - first) / span * kPlotWidth;
    }

    std::string Axis(int height) const {
        std::string svg;
        const Seconds step = TickStep();
        std::string shownDate;
        for (Seconds time = (first + step - 1) / step * step; time <= last; time += step) {
            const std::string x = std::to_string(static_cast<int>(X(time)));
            const std::string stamp = days.DateTimeText(time);
            // The date only where it changes.
            const std::string date = stamp.substr(0, 10);
            const std::string label =
                date == shownDate ? stamp.substr(11, 5) : date + " " + stamp.substr(11, 5);
            shownDate = date;
            svg += "<line class=\"grid\" x1=\"" + x + "\" x2=\"" + x + "\" y1=\"" +
                   std::to_string(kAxisHeight - 6) + "\" y2=\"" + std::to_string(height) +
                   "\"/><text x=\"" + x + "\" y=\"" + std::to_string(kAxisHeight - 12) +
                   "\" text-anchor=\"middle\">" + Html(label) + "</text>\n";
        }
        return svg;
    }

    static std::string SvgStart(int height) {
        return "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"" +
               std::to_string(kLabelWidth + kPlotWidth + 60) + "\" height=\"" +
               std::to_string(height) + "\">\n";
    }

private:
    // Round steps, few enough to leave room for their labels.
    Seconds TickStep() const {
        constexpr Seconds kSteps[] = {60,    300,   900,   1800,   3600,   7200,   10800,
                                      21600, 43200, 86400, 172800, 604800, 2592000};
        for (const Seconds step : kSteps) {
            if ((last - first) / step < kMaximumTicks) {
                return step;
            }
        }
        return std::max<Seconds>(1, (last - first) / kMaximumTicks + 1);
    }

    const TimeZone& days;
    Seconds first;
    Seconds last;
};

// Rows by the names' bytes, as the tables sort them.
using RowKey = std::tuple<std::string, std::string, NameId, NameId>;

RowKey RowOf(const ReportData& report, const Session& session) {
    return {report.names.computers.Name(session.computer),
            report.names.programs.Name(session.program), session.computer, session.program};
}

// A label too long for its column is cut short, the whole of it in its tooltip, and clipped at
// the column's edge whatever the font's widths.
std::string CutLabel(const std::string& label) {
    std::size_t characters = 0;
    for (std::size_t at = 0; at < label.size(); ++at) {
        if ((static_cast<unsigned char>(label[at]) & 0xC0U) != 0x80U &&
            ++characters > kLabelCharacters) {
            return label.substr(0, at) + "\u2026";
        }
    }
    return label;
}

std::string RowLabel(const RowKey& key, int top, int height) {
    const std::string label =
        text::EscapedText(std::get<0>(key)) + " \u00b7 " + text::EscapedText(std::get<1>(key));
    return "<g class=\"timeline-row\"><text x=\"4\" y=\"" + std::to_string(top + height / 2 + 4) +
           "\" clip-path=\"url(#labels)\">" + Html(CutLabel(label)) + "<title>" + Html(label) +
           "</title></text></g>\n";
}

std::string LabelClip(int height) {
    return "<clipPath id=\"labels\"><rect x=\"0\" y=\"0\" width=\"" +
           std::to_string(kLabelWidth - 8) + "\" height=\"" + std::to_string(height) +
           "\"/></clipPath>";
}

TimeScale ScaleOf(const ReportData& report) {
    Seconds first = std::numeric_limits<Seconds>::max();
    Seconds last = std::numeric_limits<Seconds>::min();
    for (const Session& session : report.sessions) {
        first = std::min(first, session.start);
        last = std::max(last, session.end);
    }
    return TimeScale(report.zone, first, last);
}

// One bar for each session.
class Timeline {
public:
    explicit Timeline(const ReportData& data) : report(data), scale(ScaleOf(data)) {
        for (const Session& session : report.sessions) {
            rows.emplace(RowOf(report, session), 0);
        }
        int index = 0;
        for (auto& [key, row] : rows) {
            row = index++;
        }
    }

    std::string Svg() const {
        const int height = kAxisHeight + static_cast<int>(rows.size()) * kRowHeight + 10;
        std::string svg = TimeScale::SvgStart(height);
        svg +=
            "<defs><pattern id=\"open\" width=\"6\" height=\"6\" "
            "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
            "<rect width=\"6\" height=\"6\" fill=\"#fdba74\"/>"
            "<rect width=\"3\" height=\"6\" fill=\"#c2410c\"/></pattern>" +
            LabelClip(height) + "</defs>\n";
        svg += scale.Axis(height);
        for (const auto& [key, row] : rows) {
            svg += RowLabel(key, RowTop(row), kRowHeight);
        }
        for (const Session& session : report.sessions) {
            svg += Bar(session);
        }
        return svg + "</svg>\n";
    }

private:
    static int RowTop(int row) { return kAxisHeight + row * kRowHeight; }

    std::string Bar(const Session& session) const {
        const int row = rows.at(RowOf(report, session));
        const double x = scale.X(session.start);
        const double width = std::max(2.0, scale.X(session.end) - x);
        const std::string title =
            text::EscapedText(report.names.computers.Name(session.computer)) + " " +
            text::EscapedText(report.names.programs.Name(session.program)) + " (" +
            std::to_string(session.pid) + "): " + report.zone.DateTimeText(session.start) + ", " +
            HoursText(session.end - session.start) +
            (session.ending == SessionEnd::Stop ? "" : ", " + SessionEndName(session.ending));
        return std::string("<rect class=\"session") + BarClass(session.ending) + "\" x=\"" +
               std::to_string(x) + "\" y=\"" +
               std::to_string(RowTop(row) + (kRowHeight - kBarHeight) / 2) + "\" width=\"" +
               std::to_string(width) + "\" height=\"" + std::to_string(kBarHeight) + "\"><title>" +
               Html(title) + "</title></rect>\n";
    }

    static const char* BarClass(SessionEnd ending) {
        switch (ending) {
            case SessionEnd::Open:
                return " open";
            case SessionEnd::Unknown:
                return " unknown";
            case SessionEnd::Stop:
            case SessionEnd::Unwatched:
                break;
        }
        return "";
    }

    const ReportData& report;
    TimeScale scale;
    std::map<RowKey, int> rows;
};

// How many sessions of each row ran at each moment, for more sessions than bars can show: the
// most in each pixel's span of time, drawn as a stepped area, the row's exact peak marked.
class CountTimeline {
public:
    explicit CountTimeline(const ReportData& data) : report(data), scale(ScaleOf(data)) {
        for (const Session& session : report.sessions) {
            spans[RowOf(report, session)].emplace_back(session.start, session.end);
        }
    }

    std::string Svg() const {
        std::vector<RowCounts> counts;
        std::uint32_t most = 1;
        for (const auto& [key, rowSpans] : spans) {
            counts.push_back(Counts(rowSpans));
            most = std::max(most, counts.back().peak);
        }
        const int height = kAxisHeight + static_cast<int>(spans.size()) * kCountRowHeight + 10;
        std::string svg = TimeScale::SvgStart(height) + "<defs>" + LabelClip(height) + "</defs>\n" +
                          scale.Axis(height);
        int row = 0;
        for (const auto& [key, rowSpans] : spans) {
            const int top = kAxisHeight + row * kCountRowHeight;
            svg += RowLabel(key, top, kCountRowHeight);
            svg += Area(key, counts[static_cast<std::size_t>(row)], most, top);
            ++row;
        }
        return svg + "</svg>\n";
    }

private:
    struct RowCounts {
        std::vector<std::uint32_t> most;  // in each pixel's span
        std::uint32_t peak = 0;
        Seconds peakAt = 0;
    };

    std::size_t Bucket(Seconds time) const {
        const double x = scale.X(time) - kLabelWidth;
        return std::min<std::size_t>(kPlotWidth - 1, static_cast<std::size_t>(std::max(0.0, x)));
    }

    // A session runs from its first to its last second, both included: one that ends in the
    // second another starts ran beside it.
    RowCounts Counts(const std::vector<std::pair<Seconds, Seconds>>& rowSpans) const {
        std::vector<std::pair<Seconds, int>> changes;
        changes.reserve(rowSpans.size() * 2);
        for (const auto& [start, end] : rowSpans) {
            changes.emplace_back(start, 1);
            changes.emplace_back(end + 1, -1);
        }
        std::sort(changes.begin(), changes.end());
        RowCounts counts{std::vector<std::uint32_t>(kPlotWidth, 0)};
        std::int64_t running = 0;
        for (std::size_t i = 0; i < changes.size();) {
            const Seconds time = changes[i].first;
            for (; i < changes.size() && changes[i].first == time; ++i) {
                running += changes[i].second;
            }
            const auto now = static_cast<std::uint32_t>(running);
            const std::size_t from = Bucket(time);
            const std::size_t to = i < changes.size() ? Bucket(changes[i].first) : kPlotWidth - 1;
            counts.most[from] = std::max(counts.most[from], now);
            for (std::size_t b = from + 1; b <= to && running > 0; ++b) {
                counts.most[b] = std::max(counts.most[b], now);
            }
            if (now > counts.peak) {
                counts.peak = now;
                counts.peakAt = time;
            }
        }
        return counts;
    }

    std::string Area(const RowKey& key, const RowCounts& counts, std::uint32_t most,
                     int top) const {
        const int base = top + kCountRowHeight - 3;
        const double unit = static_cast<double>(kCountRowHeight - 6) / most;
        const auto y = [&](std::uint32_t count) {
            return std::to_string(static_cast<int>(base - count * unit + 0.5));
        };
        std::string path = "M" + std::to_string(kLabelWidth) + " " + std::to_string(base);
        std::uint32_t shown = 0;
        for (std::size_t b = 0; b < counts.most.size(); ++b) {
            if (counts.most[b] != shown) {
                shown = counts.most[b];
                path += "H" + std::to_string(kLabelWidth + b) + "V" + y(shown);
            }
        }
        path += "H" + std::to_string(kLabelWidth + kPlotWidth) + "V" + std::to_string(base) + "Z";
        const std::string peak = std::to_string(counts.peak) + " at once, first at " +
                                 report.zone.DateTimeText(counts.peakAt);
        const std::string name =
            text::EscapedText(std::get<0>(key)) + " " + text::EscapedText(std::get<1>(key));
        const std::string peakX = std::to_string(scale.X(counts.peakAt));
        return "<path class=\"count\" d=\"" + path + "\"><title>" + Html(name) + "</title></path>" +
               "<circle class=\"peak\" cx=\"" + peakX + "\" cy=\"" + y(counts.peak) +
               "\" r=\"3\"><title>" + Html(name + ": " + peak) + "</title></circle>" +
               "<text class=\"peak\" x=\"" + std::to_string(kLabelWidth + kPlotWidth + 6) +
               "\" y=\"" + std::to_string(base - 2) + "\">" + std::to_string(counts.peak) +
               "</text>\n";
    }

    const ReportData& report;
    TimeScale scale;
    std::map<RowKey, std::vector<std::pair<Seconds, Seconds>>> spans;
};

// The command that lists the sessions a page leaves out, each word quoted for a shell.
std::string ShellWord(std::string_view word) {
    if (!word.empty() &&
        word.find_first_not_of("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz"
                               "0123456789_./:=,@+-") == std::string_view::npos) {
        return std::string(word);
    }
    std::string quoted = "'";
    for (const char c : word) {
        quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    return quoted + "'";
}

}  // namespace

std::string HtmlPage(const ReportData& report) {
    std::string html =
        "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
        "<meta http-equiv=\"Content-Security-Policy\" content=\"default-src 'none'; "
        "style-src 'unsafe-inline'\">\n<title>Program usage</title>\n<style>";
    html += kStyle;
    html += "</style>\n</head>\n<body>\n<h1>Program usage</h1>\n<p class=\"window\">";
    html += report.sinceGiven ? "From " + Html(report.zone.DateTimeText(report.window.since)) + " "
                              : std::string("Everything read, ");
    html += "up to " + Html(report.zone.DateTimeText(report.window.until));
    html += report.zone.IsLocal() ? " (local time)" : " (UTC)";
    html += report.sessions.size() <= kMostSessionsShown
                ? ". Hatched bars are sessions still open at the end; grey ones end where their "
                  "monitor was last heard of.</p>\n"
                : ".</p>\n";
    html += HtmlTable(report, CellTable::Figures, "figures");
    if (report.listUnused) {
        html += "<h2>Watched but not used</h2>\n";
        html += HtmlTable(report, CellTable::Unused, "unused");
    }
    html += "<h2>Timeline</h2>\n";
    if (report.sessions.empty()) {
        html += "<p>No sessions.</p>\n";
    } else if (report.sessions.size() <= kMostSessionsShown) {
        html += Timeline(report).Svg();
    } else {
        html +=
            "<p class=\"counts\">How many sessions ran at once: the most in each pixel's "
            "span of time, on one scale for all rows; the dot marks the first moment of the "
            "row's peak, and the number beside the row says it.</p>\n";
        html += CountTimeline(report).Svg();
    }
    html += "<h2>Sessions</h2>\n";
    if (report.sessions.size() <= kMostSessionsShown) {
        html += HtmlTable(report, CellTable::Sessions, "sessions");
    } else {
        std::string command;
        for (const std::string& word : report.sessionsCommand) {
            command += (command.empty() ? "" : " ") + ShellWord(word);
        }
        html += "<p class=\"sessions-left-out\">The " + std::to_string(report.sessions.size()) +
                " sessions are too many for a page; this command lists them: <code>" +
                Html(command) + "</code></p>\n";
    }

    const std::string skipped = SkippedText(report);
    if (!skipped.empty()) {
        html += "<p class=\"skipped\">" + Html(skipped) + "</p>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace tarnweld::report
