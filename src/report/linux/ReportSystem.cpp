#include "report/ReportSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <ctime>
#include <filesystem>
#include <vector>

#include "report/EntryFields.h"
#include "report/JournalReader.h"
#include "report/WindowsEventReader.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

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
    // The journal names the executable by its path with every link resolved.
    std::vector<std::string> programs;
    for (const std::string& program : options.trustedPrograms) {
        programs.push_back(program);
        std::error_code failure;
        const auto resolved = std::filesystem::canonical(program, failure);
        if (!failure && resolved != program) {
            programs.push_back(resolved.string());
        }
    }
    return SenderTrust(programs.empty() ? SenderTrust::DefaultExecutables() : programs,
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

}  // namespace

OpenedReader OpenReader(const ReportOptions& options) {
    OpenedReader opened;
    if (!options.windowsEvents.empty()) {
        opened.reader = std::make_unique<WindowsEventReader>(options.windowsEvents);
        return opened;
    }
    auto trust = TrustOf(options, opened.error);
    if (!trust) {
        opened.wrongArguments = true;
        return opened;
    }
    auto journal = JournalReader::Open(options.journals, std::move(*trust), opened.error);
    if (!journal) {
        opened.error = "cannot open " + JournalsNamed(options.journals) + ": " + opened.error;
        return opened;
    }
    opened.reader = std::make_unique<JournalReader>(std::move(*journal));
    return opened;
}

Seconds LocalOffset(Seconds time) {
    const std::time_t value = static_cast<std::time_t>(time);
    std::tm fields{};
    return localtime_r(&value, &fields) ? static_cast<Seconds>(fields.tm_gmtoff) : 0;
}

std::vector<std::string> CommandLine(int argc, char** argv) {
    return {argv, argv + argc};
}

bool StandardErrorIsTerminal() {
    return isatty(STDERR_FILENO) == 1;
}

std::FILE* BinaryStandardInput() {
    return stdin;
}

}  // namespace tarnweld::report
