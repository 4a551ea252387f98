#pragma once

#include <optional>
#include <span>
#include <string>
#include <vector>

#include "report/JournalReader.h"
#include "report/UsageTable.h"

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
    bool help = false;
    bool version = false;
};

// The options of arguments (the program's name first); nullopt and the reason in error when
// they are not understood.
std::optional<ReportOptions> ParseReportOptions(std::span<const std::string> arguments,
                                                std::string& error);

// What --help prints.
std::string ReportUsage();

}  // namespace tarnweld::report
