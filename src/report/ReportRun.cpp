#include "report/ReportRun.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <limits>

#include "report/HtmlPage.h"
#include "report/JournalReader.h"
#include "report/JournalSources.h"
#include "report/ParallelReader.h"
#include "report/Progress.h"
#include "report/ReportOptions.h"
#include "report/SessionBuilder.h"
#include "report/TextFormats.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

constexpr int kUsageError = 2;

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
    Window window{kBeginningOfTime, now};
    for (const auto& [text, bound] :
         {std::pair{&options.since, &window.since}, std::pair{&options.until, &window.until}}) {
        if (!*text) {
            continue;
        }
        const auto parsed = ParseTimeBound(**text, now, zone);
        if (!parsed) {
            error = "not a date, a date and time, today or yesterday: " + **text;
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

bool WriteFile(const std::string& path, const std::string& text) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << text;
    file.close();
    return static_cast<bool>(file);
}

// The journals the options name, read through one handle in this process (the journal of this
// user, or --jobs 0) or file by file in reading processes.
std::optional<ReadCounts> ReadJournals(const ReportOptions& options, NameTable& computers,
                                       NameTable& programs, const JournalReader::EventSink& events,
                                       std::string& error) {
    const JournalChoice& journals = options.journals;
    const NameFilter computerFilter(options.computers);
    const NameFilter programFilter(options.programs);
    Progress progress(isatty(STDERR_FILENO) == 1);
    const auto show = [&](double done, std::size_t entries) { progress.Show(done, entries); };
    std::optional<ReadCounts> counts;
    if ((journals.directory || !journals.files.empty()) && options.jobs.value_or(1) > 0) {
        auto sources = JournalSources(journals, error);
        if (!sources) {
            return std::nullopt;
        }
        ParallelReader reader(std::move(*sources), options.jobs.value_or(ProcessorCount()));
        counts =
            reader.Read(computerFilter, programFilter, computers, programs, events, show, error);
    } else {
        auto reader = JournalReader::Open(journals, error);
        if (!reader) {
            error = "cannot open " + JournalsNamed(journals) + ": " + error;
            return std::nullopt;
        }
        counts = reader->Read(computerFilter, programFilter, computers, programs, events, show);
    }
    if (counts && counts->failure < 0) {
        error = "reading the journal failed: " + std::string(std::strerror(-counts->failure));
        return std::nullopt;
    }
    return counts;
}

}  // namespace

int ReportRun(std::span<const std::string> arguments) {
    std::string error;
    const auto options = ParseReportOptions(arguments, error);
    if (!options) {
        return Fail(error + "\nTry 'tarnweld-report --help'.", kUsageError);
    }
    if (options->help) {
        return WriteAll(stdout, ReportUsage()) ? EXIT_SUCCESS : EXIT_FAILURE;
    }
    const TimeZone zone(options->local);
    const auto window = WindowOf(*options, zone, error);
    if (!window) {
        return Fail(error, kUsageError);
    }
    NameTable computers;
    NameTable programs;
    UsageTable usage(options->groupBy, zone);
    const bool keepSessions = options->listSessions || options->htmlFile;
    std::vector<Session> sessions;
    SessionBuilder builder(*window, [&](const Session& session) {
        usage.Add(session);
        if (keepSessions) {
            sessions.push_back(session);
        }
    });
    const auto counts = ReadJournals(
        *options, computers, programs, [&](const Event& event) { builder.Add(event); }, error);
    if (!counts) {
        return Fail(error, EXIT_FAILURE);
    }
    builder.Finish();
    std::sort(sessions.begin(), sessions.end(), [](const Session& a, const Session& b) {
        return std::tie(a.start, a.computer, a.program, a.pid) <
               std::tie(b.start, b.computer, b.program, b.pid);
    });

    ReportData report{options->groupBy,
                      zone,
                      *window,
                      options->since.has_value(),
                      usage.Rows(computers, programs),
                      usage.Total(),
                      options->listSessions,
                      std::move(sessions),
                      computers,
                      programs,
                      *counts,
                      builder.Duplicates(),
                      SessionsCommand(arguments)};
    if (options->htmlFile && !WriteFile(*options->htmlFile, HtmlPage(report))) {
        return Fail("cannot write " + *options->htmlFile, EXIT_FAILURE);
    }
    if (!WriteAll(stdout, FormattedText(report, options->format))) {
        return Fail("cannot write the report", EXIT_FAILURE);
    }
    if (options->format != OutputFormat::Table) {
        WriteAll(stderr, SkippedText(report));
    }
    return EXIT_SUCCESS;
}

}  // namespace tarnweld::report
