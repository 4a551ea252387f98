#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/JournalReader.h"
#include "report/UsageFigures.h"

namespace tarnweld::report {

enum class OutputFormat { Table, Csv, Json };

// The command line of tarnweld-report, as given; times are read later, against the clock.
struct ReportOptions {
    JournalChoice journals;
    // Windows' exported events to read instead of a journal; "-" is standard input.
    std::vector<std::string> windowsEvents;
    std::optional<std::string> since;
    std::optional<std::string> until;
    std::vector<std::string> computers;
    std::vector<std::string> programs;
    std::vector<std::string> users;
    // Whom to believe: the monitor's executables (none given: where it is installed), the
    // users whose entries count (none given: any), or every sender.
    std::vector<std::string> trustedPrograms;
    std::vector<std::string> trustedUsers;
    bool trustAnySender = false;
    std::vector<GroupField> groupBy{GroupField::Program};
    bool local = false;
    bool listSessions = false;
    bool listUnused = false;
    OutputFormat format = OutputFormat::Table;
    std::optional<std::string> htmlFile;
    // Reading processes for -D and --file; 0 reads every file through one handle here.
    std::optional<unsigned> jobs;
    // A PostgreSQL database (a libpq connection string) to load the entries read into, or to
    // read them from instead of the journal.
    std::optional<std::string> store;
    std::optional<std::string> from;
    bool help = false;
    bool version = false;
};

// The options of arguments (the program's name first); nullopt and the reason in error when
// they are not understood.
std::optional<ReportOptions> ParseReportOptions(std::span<const std::string> arguments,
                                                std::string& error);

// The command line of arguments (the program's name first) that lists the same sessions as CSV.
std::vector<std::string> SessionsCommand(std::span<const std::string> arguments);

// What --help prints.
std::string ReportUsage();

}  // namespace tarnweld::report
