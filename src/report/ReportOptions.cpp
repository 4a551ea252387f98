/*
 * Turns the command line into a ReportOptions, or into one sentence saying why it is refused.
 * ArgumentWalk steps through the arguments, IsValued tells whether an option takes a value, and
 * TakeValued or TakeFlag stores what was found. Combinations are checked once the walk is over, so
 * the order in which options are given does not matter to them. SessionsCommand goes over the same
 * arguments separately, leaning on IsValued as well, and produces another command line instead of
 * options.
 */
#include "report/ReportOptions.h"

#include <algorithm>
#include <string_view>
#include <utility>

namespace tarnweld::report {
namespace {

// The match is exact, letter case included. An empty name finds nothing, and ParseGroupBy relies
// on that to refuse an empty list and stray commas.
std::optional<GroupField> GroupFieldNamed(std::string_view name) {
    if (name == "computer") {
        return GroupField::Computer;
    }
    if (name == "program") {
        return GroupField::Program;
    }
    if (name == "user") {
        return GroupField::User;
    }
    if (name == "day") {
        return GroupField::Day;
    }
    if (name == "month") {
        return GroupField::Month;
    }
    return std::nullopt;
}

// "day,program": each field once, at least one.
std::optional<std::vector<GroupField>> ParseGroupBy(std::string_view text) {
    std::vector<GroupField> fields;
    for (;;) {
        // Without a further comma find gives npos, which min turns into the end of the text, the
        // mark of the last field. For "day,program" comma is 3 in the first round, then 7, the
        // size of "program", and the loop returns.
        const std::size_t comma = std::min(text.find(','), text.size());
        const auto field = GroupFieldNamed(text.substr(0, comma));
        if (!field || std::find(fields.begin(), fields.end(), *field) != fields.end()) {
            return std::nullopt;
        }
        fields.push_back(*field);
        if (comma == text.size()) {
            return fields;
        }
        // The comma lies inside the text here, so stepping one past it stays in range. After
        // "day," what is left is empty, and the next round refuses it.
        text.remove_prefix(comma + 1);
    }
}

// Takes the value of an option, given as "--name=value" or as the next argument.
class ArgumentWalk {
public:
    // Holds only a view: the strings must outlive the walk and every view that Take hands out.
    explicit ArgumentWalk(std::span<const std::string> given) : arguments(given) {}

    bool Done() const { return next >= arguments.size(); }
    // Must not be called once Done is true, since the index is not checked here.
    std::string_view Take() { return arguments[next++]; }
    // Changes option as well: for "--name=value" it is cut down to the bare name, which TakeValued
    // compares against. The split is at the first equals sign, so a value may contain more of
    // them, and "--since=" gives an empty value rather than none. Only a missing next argument
    // yields nullopt.
    std::optional<std::string> Value(std::string_view& option) {
        if (const std::size_t equals = option.find('='); equals != std::string_view::npos) {
            std::string value(option.substr(equals + 1));
            option = option.substr(0, equals);
            return value;
        }
        if (Done()) {
            return std::nullopt;
        }
        // The next argument is taken whatever it looks like, which lets "--since -7d" work
        // although the value begins with a dash.
        return std::string(Take());
    }

private:
    std::span<const std::string> arguments;
    // Starts past the program's name; an empty argument list is therefore done at once.
    std::size_t next = 1;
};

// Accepts both "--since" and "--since=...", because substr with npos keeps the whole text. The
// list has to agree with the branches of TakeValued: a name added only here would end up in its
// last branch and be parsed as the value of --by.
bool IsValued(std::string_view option) {
    const std::string_view name = option.substr(0, option.find('='));
    for (const std::string_view valued :
         {"-D", "--directory", "--file", "--windows-events", "--since", "--until", "--computer",
          "--program", "--user", "--by", "--html", "--trust-program", "--trust-user", "--jobs",
          "--store", "--from"}) {
        if (name == valued) {
            return true;
        }
    }
    return false;
}

// A count of processes: decimal digits, at most a thousand.
std::optional<unsigned> ParseJobs(std::string_view text) {
    constexpr unsigned kMostJobs = 1000;
    unsigned jobs = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        // The limit is tested after each digit, so jobs is at most 1000 before the multiplication
        // and at most 10009 after it, and no length of input can overflow. "1001" is refused at
        // its last digit, while "0007" is 7.
        jobs = jobs * 10 + static_cast<unsigned>(c - '0');
        if (jobs > kMostJobs) {
            return std::nullopt;
        }
    }
    return text.empty() ? std::nullopt : std::optional(jobs);
}

// An option that takes a value; the reason when the value is wrong.
std::optional<std::string> TakeValued(std::string_view option, std::string value,
                                      ReportOptions& options) {
    // Here nullopt means success and a string is the complaint, the reverse of the parsers called
    // below. Options assigned with = keep the last value given, those with push_back collect every
    // one.
    if (option == "--jobs") {
        options.jobs = ParseJobs(value);
        if (!options.jobs) {
            return "--jobs takes a number from 0 to 1000: " + value;
        }
    } else if (option == "--store") {
        options.store = std::move(value);
    } else if (option == "--from") {
        options.from = std::move(value);
    } else if (option == "-D" || option == "--directory") {
        options.journals.directory = std::move(value);
    } else if (option == "--file") {
        options.journals.files.push_back(std::move(value));
    } else if (option == "--windows-events") {
        options.windowsEvents.push_back(std::move(value));
    } else if (option == "--since") {
        options.since = std::move(value);
    } else if (option == "--until") {
        options.until = std::move(value);
    } else if (option == "--computer") {
        options.computers.push_back(std::move(value));
    } else if (option == "--program") {
        options.programs.push_back(std::move(value));
    } else if (option == "--user") {
        options.users.push_back(std::move(value));
    } else if (option == "--trust-program") {
        options.trustedPrograms.push_back(std::move(value));
    } else if (option == "--trust-user") {
        options.trustedUsers.push_back(std::move(value));
    } else if (option == "--html") {
        options.htmlFile = std::move(value);
    } else {
        // Reached by --by alone, as long as IsValued lets through no name without a branch above.
        // The fields replace the default grouping, and those of an earlier --by, instead of adding
        // to them.
        const auto fields = ParseGroupBy(value);
        if (!fields) {
            return "--by takes computer, program, user, day and month, each at most once: " + value;
        }
        options.groupBy = *fields;
    }
    return std::nullopt;
}

// Compares the whole argument, so "--csv=yes" is no flag and gets reported as unknown. Between
// --csv and --json the later one wins, as both set the same field.
bool TakeFlag(std::string_view option, ReportOptions& options) {
    if (option == "--csv") {
        options.format = OutputFormat::Csv;
    } else if (option == "--json") {
        options.format = OutputFormat::Json;
    } else if (option == "--local") {
        options.local = true;
    } else if (option == "--sessions") {
        options.listSessions = true;
    } else if (option == "--unused") {
        options.listUnused = true;
    } else if (option == "--trust-anyone") {
        options.trustAnySender = true;
    } else if (option == "--version") {
        options.version = true;
    } else if (option == "-h" || option == "--help") {
        options.help = true;
    } else {
        return false;
    }
    return true;
}

}  // namespace

// Stops at the first thing wrong and discards the options gathered so far. --help and --version
// only set a field, so a mistake elsewhere on the line is still reported in their place.
std::optional<ReportOptions> ParseReportOptions(std::span<const std::string> arguments,
                                                std::string& error) {
    ReportOptions options;
    ArgumentWalk walk(arguments);
    while (!walk.Done()) {
        std::string_view option = walk.Take();
        if (IsValued(option)) {
            // Has to run before TakeValued, because it strips "=value" from option. When it finds
            // no value, option is still the bare name that the message needs.
            auto value = walk.Value(option);
            if (!value) {
                error = std::string(option) + " needs a value";
                return std::nullopt;
            }
            if (auto wrong = TakeValued(option, *value, options)) {
                error = std::move(*wrong);
                return std::nullopt;
            }
        } else if (!TakeFlag(option, options)) {
            error = "unknown option: " + std::string(option);
            return std::nullopt;
        }
    }
    // From here on the options are judged against each other; when several rules are broken, the
    // first one tested supplies the message.
    if (options.listSessions && options.listUnused) {
        error = "--sessions and --unused cannot be used together";
        return std::nullopt;
    }
    if (options.trustAnySender &&
        (!options.trustedPrograms.empty() || !options.trustedUsers.empty())) {
        error = "--trust-anyone cannot be used with --trust-program or --trust-user";
        return std::nullopt;
    }
    if (options.journals.directory && !options.journals.files.empty()) {
        error = "-D and --file cannot be used together";
        return std::nullopt;
    }
    if (options.from && (options.journals.directory || !options.journals.files.empty() ||
                         options.store || !options.windowsEvents.empty())) {
        error =
            "--from reads a database instead of journals: not with -D, --file, --store or "
            "--windows-events";
        return std::nullopt;
    }
    if (!options.windowsEvents.empty() &&
        (options.journals.directory || !options.journals.files.empty())) {
        error = "--windows-events cannot be used with -D or --file";
        return std::nullopt;
    }
    // Windows' events name no sender that the event log vouches for: whom to trust is the
    // journal's question alone.
    if (!options.windowsEvents.empty() &&
        (options.trustAnySender || !options.trustedPrograms.empty() ||
         !options.trustedUsers.empty())) {
        error =
            "--trust-program, --trust-user and --trust-anyone apply to the journal, not to "
            "--windows-events";
        return std::nullopt;
    }
    return options;
}

// Given tarnweld-report --html p.html --since -7d --json, the result is tarnweld-report --since
// -7d --sessions --csv. The output options are dropped wherever they stand, and the two that ask
// for sessions as CSV are appended once at the end.
std::vector<std::string> SessionsCommand(std::span<const std::string> arguments) {
    std::vector<std::string> command;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        const std::string_view argument = arguments[i];
        const std::string_view name = argument.substr(0, argument.find('='));
        // True when the value is a separate argument: "--since=-7d" carries its own, and the
        // program's name at index 0 is never taken for an option.
        const bool takesNext = i > 0 && IsValued(argument) && name == argument;
        if (name == "--html" || name == "--store" || argument == "--csv" || argument == "--json" ||
            argument == "--sessions") {
            // Skips the separate value of a dropped option too, or "p.html" would stay behind as
            // an argument of its own.
            i += takesNext ? 1 : 0;
            continue;
        }
        command.emplace_back(argument);
        // The value is copied together with its option, without being examined. After "--program",
        // an argument "--csv" is a name to look for and must not be dropped as a flag.
        if (takesNext && i + 1 < arguments.size()) {
            command.push_back(arguments[++i]);
        }
    }
    command.emplace_back("--sessions");
    command.emplace_back("--csv");
    return command;
}

// Nothing ties this text to the parser: a new option, a changed default or another exit status has
// to be entered here by hand.
std::string ReportUsage() {
    return "Usage: tarnweld-report [OPTION]...\n"
           "Sums up what tarnweld logged to the journal or to Windows' event log: sessions, run\n"
           "time, time in use and peak instances, computers and users for each program,\n"
           "computer, user, day or month.\n"
           "\n"
           "  -D, --directory DIR   read the journal files in DIR (e.g. a collector's)\n"
           "      --file FILE       read FILE (may be given more than once)\n"
           "      --windows-events FILE  read Windows' events exported as XML (wevtutil qe\n"
           "                        /f:xml, Get-WinEvent ToXml()) from FILE, - for standard\n"
           "                        input (may be given more than once)\n"
           "      --since WHEN      from WHEN, as journalctl takes it: 2026-12-17,\n"
           "                        2026-12-17 08:30[:00], 15:48, now, today, yesterday,\n"
           "                        tomorrow, -7d, \"1 hour ago\" (UTC, or local with --local;\n"
           "                        Z or UTC at the end means UTC)\n"
           "      --until WHEN      up to WHEN (default: now)\n"
           "      --computer NAME   only this computer (repeatable; letter case ignored)\n"
           "      --program NAME    only this program (repeatable; letter case ignored)\n"
           "      --user NAME       only sessions of this user (repeatable; letter case ignored)\n"
           "      --by FIELDS       group by computer, program, user, day, month, in the order\n"
           "                        given (default: program)\n"
           "      --local           days and times in the local time zone, not UTC\n"
           "      --sessions        list every session instead of the figures\n"
           "      --unused          list each watched program and computer with no session\n"
           "      --csv             CSV (RFC 4180) instead of a table\n"
           "      --json            one JSON document instead of a table\n"
           "      --html FILE       also write a page with the tables and a timeline\n"
           "      --jobs N          read -D and --file in N processes, and build the\n"
           "                        sessions in half as many (default: one for each\n"
           "                        processor; 0: every file through one handle)\n"
           "      --store DATABASE  also load the entries read into a PostgreSQL database\n"
           "                        (a libpq connection string; entries already there are\n"
           "                        kept once)\n"
           "      --from DATABASE   report on the entries stored there instead of journals\n"
           "      --trust-program PATH  count the entries this executable sent (repeatable;\n"
           "                        default: the installed tarnweld)\n"
           "      --trust-user USER count only the entries this user's monitors sent\n"
           "                        (repeatable; a name or a uid)\n"
           "      --trust-anyone    count every entry with the monitor's fields\n"
           "  -h, --help            show this help\n"
           "      --version         show the version\n"
           "\n"
           "Exit status: 0, 1 when the report could not be made, 2 for wrong arguments, 3 when\n"
           "it was made but a journal file or an export could not be read whole.\n";
}

}  // namespace tarnweld::report
