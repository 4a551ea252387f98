/*
 * Runs a report from command line to exit status. Options and time window are settled before
 * anything is opened; then entries flow from the reader, or finished sessions from a reader that
 * builds them, into Gathered, which filters by user and feeds the UsageFigures. Only after reading
 * are the sessions sorted and the ReportData put together, and WriteFigures then draws the rows
 * out of the figures and writes them in the chosen format. ReportNames is shared by all these
 * steps, since sessions carry only ids into it.
 */
#include "report/ReportRun.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <optional>
#include <set>
#include <string_view>
#include <tuple>

#include "report/EntryFields.h"
#include "report/EntryFilter.h"
#include "report/FiguresTable.h"
#include "report/HtmlPage.h"
#include "report/Progress.h"
#include "report/ReplacedFile.h"
#include "report/ReportCells.h"
#include "report/ReportOptions.h"
#include "report/ReportSystem.h"
#include "report/SessionBuilder.h"
#include "report/SessionReader.h"
#include "report/TextFormats.h"
#include "report/TimeBound.h"
#include "report/UnusedPrograms.h"
#include "text/EscapedText.h"

#ifndef TARNWELD_VERSION
// Must be a string literal, or something else that can be added to a std::string; it stands in
// when the build defines no version.
#define TARNWELD_VERSION "unknown"
#endif

namespace tarnweld::report {
namespace {

// Both differ from EXIT_FAILURE so that a script can tell the cases apart: with kIncomplete the
// report has been written.
constexpr int kUsageError = 2;
constexpr int kIncomplete = 3;

// Far enough back for any entry, near enough that no arithmetic on it overflows.
constexpr Seconds kBeginningOfTime = std::numeric_limits<Seconds>::min() / 4;

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "tarnweld-report: %s\n", message.c_str());
    return status;
}

// True may only mean that the text reached the stream's buffer. WriteAll flushes as well, which is
// where a full disk or a closed pipe can still show up.
bool Write(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size();
}

bool WriteAll(std::FILE* stream, const std::string& text) {
    return Write(stream, text) && std::fflush(stream) == 0;
}

std::optional<Window> WindowOf(const ReportOptions& options, const TimeZone& zone,
                               std::string& error) {
    // The clock is read once, so that relative bounds and the default end of the window all count
    // from the same moment.
    const auto now = static_cast<Seconds>(std::time(nullptr));
    Window window{kBeginningOfTime, now, now};
    // Pairs each option with the bound it sets; a bound whose option is absent keeps its default
    // from above.
    for (const auto& [text, bound] :
         {std::pair{&options.since, &window.since}, std::pair{&options.until, &window.until}}) {
        if (!*text) {
            continue;
        }
        const auto parsed = ParseTimeBound(**text, now, zone);
        if (!parsed) {
            error = "not a time as journalctl takes it (see systemd.time(7)): " + **text;
            return std::nullopt;
        }
        *bound = *parsed;
    }
    // Equal bounds pass. The test also catches a --since in the future without any --until,
    // because the end is then the present moment.
    if (window.since > window.until) {
        error = "--since is after --until";
        return std::nullopt;
    }
    return window;
}

std::string FormattedText(const ReportData& report, OutputFormat format) {
    switch (format) {
        case OutputFormat::Csv:
            return CsvText(report);
        case OutputFormat::Json:
            return JsonText(report);
        case OutputFormat::Table:
            break;
    }
    return TableText(report);
}

// What the sessions add up to, as they come from the builder: those of the users asked for go
// to the table, and are kept where the report lists them.
class Gathered final : public SessionSink {
public:
    // Keeps references to the table and the names, so both must outlive it. Sessions are held in
    // memory only for a list or a page; otherwise they are just passed on.
    Gathered(UsageFigures& table, const ReportOptions& options, const ReportNames& reportNames)
        : usage(table),
          users(options.users),
          anyUser(options.users.empty()),
          keepSessions(options.listSessions || options.htmlFile),
          listUnused(options.listUnused),
          names(reportNames) {}

    void Begun(SessionId id, const Session& begun) override {
        if (Passes(begun)) {
            usage.Begun(id, begun);
        }
    }
    void Ended(SessionId id, const std::optional<Session>& session) override {
        // Without a session there is no user to test, so the call goes through. The table can
        // therefore hear of the end of an id whose Begun was held back here.
        if (session && !Passes(*session)) {
            return;
        }
        usage.Ended(id, session);
        if (session && listUnused) {
            // Sessions of other users have already returned above: with --user, a program that
            // only others ran does not count as used.
            used.emplace(session->computer, session->program);
        }
        if (session && keepSessions) {
            sessions.push_back(*session);
        }
    }
    // Its owner is that of its begun form, which the table checks.
    void Foreseen(SessionId id, const std::optional<Session>& session) override {
        usage.Foreseen(id, session);
    }
    void Settled(Seconds before) override { usage.Settled(before); }

    std::vector<Session> sessions;
    std::set<std::pair<NameId, NameId>> used;  // computer and program

private:
    // With no --user even sessions without a user pass. Once users are asked for, such a session
    // fails, and kNoName is never looked up as a name.
    bool Passes(const Session& session) const {
        return anyUser || (session.user != kNoName && users.Passes(names.users.Name(session.user)));
    }

    UsageFigures& usage;
    const NameFilter users;
    const bool anyUser;
    const bool keepSessions;
    const bool listUnused;
    const ReportNames& names;
};

// The sessions of the entries read, made where the reader reads them, or here entry by entry
// where the entries are loaded into a database as well, which takes each of them.
SessionsRead ReadAll(const OpenedReader& opened, EntryStore* store, ReportNames& names,
                     EntryFilter& filter, Window window, SessionSink& sessions) {
    // The callback refers to this local object, so it is good only until ReadAll returns.
    Progress progress(StandardErrorIsTerminal());
    const auto show = [&](double done, std::size_t entries) { progress.Show(done, entries); };
    if (opened.sessions != nullptr && store == nullptr) {
        return opened.sessions->ReadSessions(names, filter, window, sessions, show);
    }
    SessionBuilder builder(window, names.programs, sessions);
    SessionsRead read;
    read.counts = opened.reader->Read(
        names,
        [&](const Entry& entry) {
            if (store != nullptr) {
                // Comes before the filter, so the database also receives entries that --computer
                // or --program keep out of the report.
                store->Add(entry, names);
            }
            AddFiltered(builder, filter, entry);
        },
        show);
    // Called after the last entry, and before the builder is asked for its results.
    builder.Finish();
    read.duplicates = builder.Duplicates();
    read.watched = builder.Watched();
    read.lastUses = builder.LastUses();
    return read;
}

// Rows are written as the table hands them over in JSON and CSV, kept aside on disk for the
// table of a terminal, and held for a page or for a table of sessions or unused programs, which
// show them otherwise or not at all.
bool WriteFigures(UsageFigures& usage, ReportData& report, const ReportOptions& options,
                  std::string& error) {
    const OutputFormat format = options.format;
    // Exactly one of three ways applies. Plain --csv sets apart and streams the rows; a plain
    // table uses FiguresTable; --csv with --html, or --json with --sessions, is held, and the rows
    // gather in report.rows.
    const bool held = options.htmlFile || ReportTable(report) != CellTable::Figures;
    const bool apart = !held && format != OutputFormat::Table;
    std::optional<FiguresTable> table;
    if (!held && format == OutputFormat::Table) {
        table.emplace(report);
    }
    // The lead goes out with the first row, so that figures that cannot be had at all leave
    // nothing begun on standard output.
    bool written = true;
    // Stays true until a row has been written, which keeps the lead from being repeated, tells
    // RowText which row is the first, and tells RowsTail whether there were rows at all.
    bool first = true;
    const auto lead = [&] {
        if (apart && first) {
            written = Write(stdout, RowsLead(report, format));
        }
    };
    const auto row = [&](const UsageRow& finished) {
        if (table) {
            table->Add(finished);
        } else if (apart) {
            lead();
            // After a failed write further rows are skipped, but Finish still runs to its end; the
            // failure is reported at the bottom.
            written = written && Write(stdout, RowText(report, format, finished, first));
            first = false;
        } else {
            report.rows.push_back(finished);
        }
    };
    if (!usage.Finish(report.names, row, error)) {
        error = "cannot work the figures out: " + error;
        return false;
    }
    // Taken once Finish has succeeded, and before the page, table or tail that may show it.
    report.total = usage.Total();
    // A page means the rows were held, so if it cannot be written, nothing has gone to standard
    // output yet.
    if (options.htmlFile && !WriteReplacing(*options.htmlFile, HtmlPage(report))) {
        error = "cannot write " + text::EscapedText(*options.htmlFile);
        return false;
    }
    if (table) {
        return table->Write(stdout, error);
    }
    // Does something only when no row came: an empty CSV or JSON report still gets its lead before
    // the tail.
    lead();
    written = written && WriteAll(stdout, apart ? RowsTail(report, format, !first)
                                                : FormattedText(report, format));
    if (!written) {
        error = "cannot write the report";
    }
    return written;
}

}  // namespace

// Each step returns at its first failure, with 2 where the arguments are to blame and EXIT_FAILURE
// otherwise.
int ReportRun(std::span<const std::string> arguments) {
    std::string error;
    const auto options = ParseReportOptions(arguments, error);
    if (!options) {
        return Fail(error + "\nTry 'tarnweld-report --help'.", kUsageError);
    }
    if (options->help || options->version) {
        const std::string text = options->help
                                     ? ReportUsage()
                                     : std::string("tarnweld-report ") + TARNWELD_VERSION + '\n';
        return WriteAll(stdout, text) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const TimeZone zone(options->local);
    const auto window = WindowOf(*options, zone, error);
    if (!window) {
        return Fail(error, kUsageError);
    }
    const OpenedReader opened = OpenReader(*options);
    if (!opened.reader) {
        return Fail(opened.error, opened.wrongArguments ? kUsageError : EXIT_FAILURE);
    }
    OpenedStore opening = OpenStore(*options, *opened.reader);
    if (!opening.error.empty()) {
        return Fail(opening.error, EXIT_FAILURE);
    }
    // Borrowed from opening, which owns the store until the function returns; null without
    // --store.
    EntryStore* const store = opening.store.get();

    // Declared ahead of gathered and report, which refer to it, and so destroyed after them.
    // Reading fills it.
    ReportNames names;
    EntryFilter filter(NameFilter(options->computers), NameFilter(options->programs), names);
    const OpenedFigures figures = OpenFigures(*options, zone);
    if (!figures.figures) {
        return Fail(figures.error, EXIT_FAILURE);
    }
    UsageFigures& usage = *figures.figures;
    Gathered gathered(usage, *options, names);
    SessionsRead read = ReadAll(opened, store, names, filter, *window, gathered);
    // The load is completed before any output, so a failed one ends the run without a report.
    if (store && !store->Finish(error)) {
        return Fail("cannot load the entries into the database: " + error, EXIT_FAILURE);
    }
    // Sessions in order of start, then of names: however the builders handed them over, and
    // whatever order the names were met in.
    const auto named = [&](const Session& session) {
        // A session without a user compares as an empty name; the flag placed before it in the
        // tuple sorts such sessions ahead of those with a user, and keeps them apart from a user
        // whose name is empty.
        const std::string_view user =
            session.user == kNoName ? std::string_view() : names.users.Name(session.user);
        return std::tuple(session.start, std::string_view(names.computers.Name(session.computer)),
                          std::string_view(names.programs.Name(session.program)), session.pid,
                          session.end, session.user != kNoName, user, session.ending);
    };
    std::sort(gathered.sessions.begin(), gathered.sessions.end(),
              [&](const Session& a, const Session& b) { return named(a) < named(b); });

    // Filled by position, so the order must follow the fields of ReportData. The two empty braces
    // are the rows and the total, which WriteFigures supplies.
    ReportData report{options->groupBy,
                      zone,
                      *window,
                      options->since.has_value(),
                      {},
                      {},
                      options->listSessions,
                      std::move(gathered.sessions),
                      options->listUnused,
                      options->listUnused
                          ? UnusedPrograms(read.watched, gathered.used, read.lastUses, names)
                          : std::vector<UnusedRow>{},
                      names,
                      std::move(read.counts),
                      read.duplicates,
                      SessionsCommand(arguments)};
    if (!WriteFigures(usage, report, *options, error)) {
        return Fail(error, EXIT_FAILURE);
    }
    // Goes to standard error so that standard output holds nothing but CSV or JSON. Whether this
    // write succeeds does not affect the status.
    if (options->format != OutputFormat::Table) {
        WriteAll(stderr, SkippedText(report));
    }
    return report.counts.problems.empty() ? EXIT_SUCCESS : kIncomplete;
}

}  // namespace tarnweld::report
