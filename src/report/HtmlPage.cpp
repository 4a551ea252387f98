/*
 * Builds the whole usage report as one HTML string. HtmlPage appends the fixed head and style, the
 * reading window, the tables and the timeline in page order. The tables start as rows of text from
 * ReportCells, while the timeline works from the sessions directly: Timeline's constructor first
 * settles the time range and the row numbers, and the drawing methods then only read them. Text
 * taken from the report passes through Html as the last step before it joins the markup.
 */
#include "report/HtmlPage.h"

#include <algorithm>
#include <limits>
#include <map>
#include <string_view>
#include <tuple>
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
// TickStep takes a step only if the span holds fewer than 8 whole ones; counting both ends, that
// gives at most 8 grid lines.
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
)";

// Escaped as the log line escapes it, then for HTML.
std::string Html(std::string_view text) {
    // Goes through the input once and writes to a new string, so the ampersand that starts an
    // entity is not escaped again. RowLabel and Bar apply EscapedText to names before they call
    // this.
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

// Row 0 of the cells is the heading, so ReportCells has to return at least one row.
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

// Draws the sessions as an SVG. It needs at least one session, since first and last get their
// values from them, and it keeps a reference to the report, which must outlive it.
class Timeline {
public:
    // Two passes, as a row's number depends on how many keys sort before it: the first collects
    // the keys, the second numbers them in map order. Sessions of the same computer and program
    // share a row.
    explicit Timeline(const ReportData& data) : report(data) {
        for (const Session& session : report.sessions) {
            first = std::min(first, session.start);
            last = std::max(last, session.end);
            rows.emplace(RowKey(session), 0);
        }
        int index = 0;
        for (auto& [key, row] : rows) {
            row = index++;
        }
    }

    std::string Svg() const {
        const int height = kAxisHeight + static_cast<int>(rows.size()) * kRowHeight + 10;
        std::string svg = "<svg xmlns=\"http://www.w3.org/2000/svg\" class=\"timeline\" width=\"" +
                          std::to_string(kLabelWidth + kPlotWidth + 60) + "\" height=\"" +
                          std::to_string(height) + "\">\n";
        svg +=
            "<defs><pattern id=\"open\" width=\"6\" height=\"6\" "
            "patternUnits=\"userSpaceOnUse\" patternTransform=\"rotate(45)\">"
            "<rect width=\"6\" height=\"6\" fill=\"#fdba74\"/>"
            "<rect width=\"3\" height=\"6\" fill=\"#c2410c\"/></pattern>"
            "<clipPath id=\"labels\"><rect x=\"0\" y=\"0\" width=\"" +
            std::to_string(kLabelWidth - 8) + "\" height=\"" + std::to_string(height) +
            "\"/></clipPath></defs>\n";
        // SVG paints in document order: the grid goes in before the bars so that it lies beneath
        // them.
        svg += Axis(height);
        for (const auto& [key, row] : rows) {
            svg += RowLabel(key, row);
        }
        for (const Session& session : report.sessions) {
            svg += Bar(session);
        }
        return svg + "</svg>\n";
    }

private:
    // Rows by the names' bytes, as the tables sort them.
    using Key = std::tuple<std::string, std::string, NameId, NameId>;

    // The names come first to set the order; the ids after them keep two entries of equal name on
    // rows of their own.
    Key RowKey(const Session& session) const {
        return {report.names.computers.Name(session.computer),
                report.names.programs.Name(session.program), session.computer, session.program};
    }

    // Linear from first at x = 220. With first 1000 and last 5000, time 2000 gives 220 + 0.25 *
    // 960 = 460. When all sessions share one moment the span counts as 1, which avoids a division
    // by zero.
    double X(Seconds time) const {
        const double span = last > first ? static_cast<double>(last - first) : 1.0;
        return kLabelWidth + static_cast<double>(time - first) / span * kPlotWidth;
    }

    static int RowTop(int row) { return kAxisHeight + row * kRowHeight; }

    // Round steps, few enough to leave room for their labels.
    Seconds TickStep() const {
        constexpr Seconds kSteps[] = {60,    300,   900,   1800,   3600,   7200,   10800,
                                      21600, 43200, 86400, 172800, 604800, 2592000};
        for (const Seconds step : kSteps) {
            // The steps ascend, so the first that fits is the finest. A span of 6 hours is 21600
            // s: 1800 gives 12, too many, 3600 gives 6 and is taken.
            if ((last - first) / step < kMaximumTicks) {
                return step;
            }
        }
        // Reached from a span of 240 days on. The 1 added rounds the step up, so that the span
        // again holds fewer than 8 of it.
        return std::max<Seconds>(1, (last - first) / kMaximumTicks + 1);
    }

    std::string Axis(int height) const {
        std::string svg;
        const Seconds step = TickStep();
        std::string shownDate;
        // Starts at the first multiple of step not before first: with first 1000 and step 300,
        // 1299 / 300 = 4, so 1200.
        for (Seconds time = (first + step - 1) / step * step; time <= last; time += step) {
            const std::string x = std::to_string(static_cast<int>(X(time)));
            // The slices below rely on DateTimeText giving a date of 10 characters, one separator,
            // then a time whose first 5 characters are enough.
            const std::string stamp = report.zone.DateTimeText(time);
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

    // A label too long for its column is cut short, the whole of it in its tooltip, and
    // clipped at the column's edge whatever the font's widths.
    static std::string RowLabel(const Key& key, int row) {
        const std::string label =
            text::EscapedText(std::get<0>(key)) + " \u00b7 " + text::EscapedText(std::get<1>(key));
        // Cut before Html is applied, since a cut afterwards could fall inside an entity.
        return "<g class=\"timeline-row\"><text x=\"4\" y=\"" +
               std::to_string(RowTop(row) + kRowHeight / 2 + 4) + "\" clip-path=\"url(#labels)\">" +
               Html(CutLabel(label)) + "<title>" + Html(label) + "</title></text></g>\n";
    }

    static std::string CutLabel(const std::string& label) {
        std::size_t characters = 0;
        for (std::size_t at = 0; at < label.size(); ++at) {
            // Bytes of the form 10xxxxxx continue a UTF-8 character and are not counted, so the
            // cut falls where the 31st character starts and does not split one.
            if ((static_cast<unsigned char>(label[at]) & 0xC0U) != 0x80U &&
                ++characters > kLabelCharacters) {
                return label.substr(0, at) + "\u2026";
            }
        }
        return label;
    }

    std::string Bar(const Session& session) const {
        // The constructor entered the key of each session, so at() finds it.
        const int row = rows.at(RowKey(session));
        const double x = X(session.start);
        // Keeps short sessions visible: over a span of one day a pixel stands for 90 s, and a
        // session of 45 s would be half a pixel wide.
        const double width = std::max(2.0, X(session.end) - x);
        // The ending is named unless it is a plain stop; an Unwatched session has the same colour
        // as a stopped one, and in the drawing only this tooltip tells them apart.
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
    Seconds first = std::numeric_limits<Seconds>::max();
    Seconds last = std::numeric_limits<Seconds>::min();
    std::map<Key, int> rows;
};

}  // namespace

std::string HtmlPage(const ReportData& report) {
    // The policy blocks scripts and outside resources and lets in inline styles, which the style
    // element needs. An image or script added to the page would not work until the policy allows
    // it.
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
    html +=
        ". Hatched bars are sessions still open at the end; grey ones end where their "
        "monitor was last heard of.</p>\n";
    html += HtmlTable(report, CellTable::Figures, "figures");
    if (report.listUnused) {
        html += "<h2>Watched but not used</h2>\n";
        html += HtmlTable(report, CellTable::Unused, "unused");
    }
    html += "<h2>Timeline</h2>\n";
    // Timeline cannot work out a range from no sessions, so an empty report gets a sentence in its
    // place.
    html += report.sessions.empty() ? "<p>No sessions.</p>\n" : Timeline(report).Svg();
    html += "<h2>Sessions</h2>\n";
    html += HtmlTable(report, CellTable::Sessions, "sessions");
    const std::string skipped = SkippedText(report);
    if (!skipped.empty()) {
        html += "<p class=\"skipped\">" + Html(skipped) + "</p>\n";
    }
    return html + "</body>\n</html>\n";
}

}  // namespace tarnweld::report
