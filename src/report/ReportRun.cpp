#include "report/ReportRun.h"

#include <pwd.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <limits>
#include <memory>
#include <set>

#include "report/EntryFields.h"
#include "report/EntryFilter.h"
#include "report/HtmlPage.h"
#include "report/JournalReader.h"
#include "report/Progress.h"
#include "report/ReplacedFile.h"
#include "report/ReportOptions.h"
#include "report/SessionBuilder.h"
#include "report/TextFormats.h"
#include "report/TimeBound.h"
#include "report/UnusedPrograms.h"
#include "report/WindowsEventReader.h"
#include "text/EscapedText.h"

#ifndef TARNWELD_VERSION
#define TARNWELD_VERSION "unknown"
#endif

namespace tarnweld::report {
namespace {

constexpr int kUsageError = 2;
constexpr int kIncomplete = 3;

// Far enough back for any entry, near enough that no arithmetic on it overflows.
constexpr Seconds kBeginningOfTime = std::numeric_limits<Seconds>::min() / 4;

int Fail(const std::string& message, int status) {
    std::fprintf(stderr, "tarnweld-report: %s\n", message.c_str());
    return status;
}

bool WriteAll(std::FILE* stream, const std::string& text) {
    return std::fwrite(text.data(), 1, text.size(), stream) == text.size() &&
           std::fflush(stream) == 0;
}

std::optional<Window> WindowOf(const ReportOptions& options, const TimeZone& zone,
                               std::string& error) {
    const auto now = static_cast<Seconds>(std::time(nullptr));
    Window window{kBeginningOfTime, now, now};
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
    if (window.since > window.until) {
        error = "--since is after --until";
        return std::nullopt;
    }
    return window;
}

// Users named by number or by this system's name for them.
std::optional<SenderTrust> TrustOf(const ReportOptions& options, std::string& error) {
    std::vector<std::uint32_t> users;
    for (const std::string& user : options.trustedUsers) {
        if (const auto uid = ParseNumber32(user)) {
            users.push_back(*uid);
        } else if (const passwd* entry = getpwnam(user.c_str())) {
            users.push_back(entry->pw_uid);
        } else {
            error = "no such user: " + text::EscapedText(user);
            return std::nullopt;
        }
    }
    return SenderTrust(options.trustedPrograms.empty() ? SenderTrust::DefaultExecutables()
                                                       : options.trustedPrograms,
                       std::move(users), options.trustAnySender);
}

std::string JournalsNamed(const JournalChoice& choice) {
    if (choice.directory) {
        return "the journal files in " + text::EscapedText(*choice.directory);
    }
    std::string named = choice.files.size() == 1 ? "the journal file" : "the journal files";
    for (const std::string& file : choice.files) {
        named += ' ' + text::EscapedText(file);
    }
    return choice.files.empty() ? "the journal" : named;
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

// What the sessions add up to, as they come from the builder.
struct Gathered {
    std::vector<Session> sessions;
    std::set<std::pair<NameId, NameId>> used;  // computer and program
};

}  // namespace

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
    auto trust = TrustOf(*options, error);
    if (!window || !trust) {
        return Fail(error, kUsageError);
    }
    std::unique_ptr<EntryReader> reader;
    if (!options->windowsEvents.empty()) {
        reader = std::make_unique<WindowsEventReader>(options->windowsEvents);
    } else if (auto journal = JournalReader::Open(options->journals, std::move(*trust), error)) {
        reader = std::make_unique<JournalReader>(std::move(*journal));
    } else {
        return Fail("cannot open " + JournalsNamed(options->journals) + ": " + error, EXIT_FAILURE);
    }

    ReportNames names;
    EntryFilter filter(NameFilter(options->computers), NameFilter(options->programs), names);
    const NameFilter userFilter(options->users);
    UsageTable usage(options->groupBy, zone);
    const bool keepSessions = options->listSessions || options->htmlFile;
    Gathered gathered;
    SessionBuilder builder(*window, names.programs, [&](const Session& session) {
        if (!options->users.empty() &&
            (session.user == kNoName || !userFilter.Passes(names.users.Name(session.user)))) {
            return;
        }
        usage.Add(session);
        gathered.used.emplace(session.computer, session.program);
        if (keepSessions) {
            gathered.sessions.push_back(session);
        }
    });
    ReadCounts counts;
    {
        Progress progress(isatty(STDERR_FILENO) == 1);
        counts = reader->Read(
            names,
            [&](const Entry& entry) {
                if (!filter.Passes(entry)) {
                    return;
                }
                if (entry.kind != EntryKind::Watch) {
                    builder.Add(entry);
                    return;
                }
                Entry narrowed = entry;
                filter.Narrow(narrowed);
                builder.Add(narrowed);
            },
            [&](double done, std::size_t entries) { progress.Show(done, entries); });
        builder.Finish();
    }
    std::sort(gathered.sessions.begin(), gathered.sessions.end(),
              [](const Session& a, const Session& b) {
                  return std::tie(a.start, a.computer, a.program, a.pid) <
                         std::tie(b.start, b.computer, b.program, b.pid);
              });

    ReportData report{options->groupBy,
                      zone,
                      *window,
                      options->since.has_value(),
                      usage.Rows(names),
                      usage.Total(),
                      options->listSessions,
                      std::move(gathered.sessions),
                      options->listUnused,
                      options->listUnused ? UnusedPrograms(builder.Watched(), gathered.used,
                                                           builder.LastUses(), names)
                                          : std::vector<UnusedRow>{},
                      names,
                      std::move(counts),
                      builder.Duplicates()};
    if (options->htmlFile && !WriteReplacing(*options->htmlFile, HtmlPage(report))) {
        return Fail("cannot write " + text::EscapedText(*options->htmlFile), EXIT_FAILURE);
    }
    if (!WriteAll(stdout, FormattedText(report, options->format))) {
        return Fail("cannot write the report", EXIT_FAILURE);
    }
    if (options->format != OutputFormat::Table) {
        WriteAll(stderr, SkippedText(report));
    }
    return report.counts.problems.empty() ? EXIT_SUCCESS : kIncomplete;
}

}  // namespace tarnweld::report
