/*
 * Opens what a report run on Linux works with: the reader of entries, the store they are loaded
 * into, the source of the figures, and the streams and temporary file. OpenReader takes a database
 * before Windows events and those before the journal. Failures to open come back as text beside
 * the empty pointer. OpenStore is given the reader because a load and its source are tied: a
 * ParallelReader resumes from the cursors the database holds, and its last cursors are handed to
 * the store at the end.
 */
#include "report/ReportSystem.h"

#include <pwd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <vector>

#include "report/DatabaseUsage.h"
#include "report/EntryFields.h"
#include "report/JournalReader.h"
#include "report/ParallelReader.h"
#include "report/PgConnection.h"
#include "report/PostgresReader.h"
#include "report/PostgresStore.h"
#include "report/UsageTable.h"
#include "report/WindowsEventReader.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

// Users named by number or by this system's name for them.
std::optional<SenderTrust> TrustOf(const ReportOptions& options, std::string& error) {
    std::vector<std::uint32_t> users;
    for (const std::string& user : options.trustedUsers) {
        // A number is taken as the user id without a lookup, so it may name a user this system
        // does not know.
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
        // canonical fails for a path that does not exist here; the program then counts under the
        // given path alone. One reached through a link counts under both paths.
        const auto resolved = std::filesystem::canonical(program, failure);
        if (!failure && resolved != program) {
            programs.push_back(resolved.string());
        }
    }
    // Naming a program replaces the default executables; it does not add to them.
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

// The journals the options name: file by file in reading processes (-D and --file), or
// through one handle in this process (the journal of this user, or --jobs 0).
void OpenJournals(const ReportOptions& options, SenderTrust trust, OpenedReader& opened) {
    const JournalChoice& journals = options.journals;
    // The 1 only lets an unset jobs pass this test; the number of processes is then
    // ProcessorCount(). A jobs of 0 goes to the single handle below.
    if ((journals.directory || !journals.files.empty()) && options.jobs.value_or(1) > 0) {
        auto reader = ParallelReader::Open(journals, std::move(trust),
                                           options.jobs.value_or(ProcessorCount()), opened.error);
        if (reader) {
            auto parallel = std::make_unique<ParallelReader>(std::move(*reader));
            // The plain pointer is taken before the move. Moving the unique_ptr leaves the object
            // where it is, so sessions holds as long as opened.reader owns it.
            opened.sessions = parallel.get();
            opened.reader = std::move(parallel);
            return;
        }
    } else if (auto reader = JournalReader::Open(journals, std::move(trust), opened.error)) {
        opened.reader = std::make_unique<JournalReader>(std::move(*reader));
        return;
    }
    opened.error = "cannot open " + JournalsNamed(journals) + ": " + opened.error;
}

// The entries loaded into a database as they are read, in one transaction.
class DatabaseStore final : public EntryStore {
public:
    // The store is built from the member connection, not from the parameter that was moved away,
    // so connection must stay declared before store. The source is borrowed, is null for readers
    // other than ParallelReader, and must outlive this object.
    DatabaseStore(PgConnection opened, ParallelReader* source)
        : connection(std::move(opened)), store(connection), parallel(source) {}

    // Add has no way to report a failure, so the first one is kept, later entries are passed over,
    // and Finish tells of it.
    void Add(const Entry& entry, const ReportNames& names) override {
        if (failure.empty()) {
            store.Add(entry, names, failure);
        }
    }

    bool Finish(std::string& error) override {
        if (failure.empty() &&
            store.Finish(parallel ? parallel->LastCursors() : PostgresStore::Cursors{}, failure)) {
            return true;
        }
        error = failure;
        return false;
    }

private:
    PgConnection connection;
    PostgresStore store;
    ParallelReader* parallel;
    std::string failure;
};

}  // namespace

OpenedReader OpenReader(const ReportOptions& options) {
    OpenedReader opened;
    if (options.from) {
        if (auto connection = PgConnection::Connect(*options.from, opened.error)) {
            opened.reader = std::make_unique<PostgresReader>(std::move(*connection));
        } else {
            opened.error = "cannot reach the database: " + opened.error;
        }
        return opened;
    }
    if (!options.windowsEvents.empty()) {
        opened.reader = std::make_unique<WindowsEventReader>(options.windowsEvents);
        return opened;
    }
    auto trust = TrustOf(options, opened.error);
    // Only an unknown user counts as a wrong argument here; a journal or database that does not
    // open sets the error alone.
    if (!trust) {
        opened.wrongArguments = true;
        return opened;
    }
    OpenJournals(options, std::move(*trust), opened);
    return opened;
}

OpenedStore OpenStore(const ReportOptions& options, EntryReader& reader) {
    OpenedStore opened;
    // Neither a store nor an error: no loading was asked for.
    if (!options.store) {
        return opened;
    }
    std::string error;
    auto connection = PgConnection::Connect(*options.store, error);
    // Prepare runs only on a connection that was made; either failure leaves its reason in the
    // same error.
    if (!connection || !PostgresStore::Prepare(*connection, error)) {
        opened.error = "cannot reach the database: " + error;
        return opened;
    }
    // Each source from where the last load left it.
    const auto cursors = PostgresStore::ReadCursors(*connection, error);
    if (!cursors) {
        opened.error = "cannot reach the database: " + error;
        return opened;
    }
    // The cast gives null for the other readers, and the cursors then go unused.
    auto* const parallel = dynamic_cast<ParallelReader*>(&reader);
    if (parallel) {
        parallel->ResumeAfter(*cursors);
    }
    opened.store = std::make_unique<DatabaseStore>(std::move(*connection), parallel);
    return opened;
}

OpenedFigures OpenFigures(const ReportOptions& options, TimeZone zone) {
    OpenedFigures opened;
    if (options.from) {
        auto usage =
            DatabaseUsage::Open(*options.from, UsageGroups(options.groupBy, zone), opened.error);
        if (usage) {
            opened.figures = std::make_unique<DatabaseUsage>(std::move(*usage));
            return opened;
        }
        // No usage and no error is not a failure: control goes on to a UsageTable, as it does
        // without options.from.
        if (!opened.error.empty()) {
            opened.error = "cannot reach the database: " + opened.error;
            return opened;
        }
    }
    opened.figures = std::make_unique<UsageTable>(options.groupBy, zone);
    return opened;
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

std::FILE* TemporaryFile(std::string& error) {
    // A TMPDIR that is set but empty counts as unset, and /tmp is used.
    const char* const folder = std::getenv("TMPDIR");
    std::string path = std::string(folder && *folder ? folder : "/tmp") + "/tarnweld-report-XXXXXX";
    // mkstemp writes the letters it chose over the XXXXXX in path, so path names the real file
    // afterwards.
    const int opened = mkstemp(path.data());
    std::FILE* const file = opened < 0 ? nullptr : fdopen(opened, "w+b");
    if (file == nullptr) {
        error = "cannot make a temporary file in " + path.substr(0, path.rfind('/')) + ": " +
                std::strerror(errno);
        if (opened >= 0) {
            close(opened);
        }
    }
    if (opened >= 0) {
        // With its name removed, the file lives until it is closed, and nothing stays behind even
        // if the process is killed.
        unlink(path.c_str());
    }
    return file;
}

}  // namespace tarnweld::report
