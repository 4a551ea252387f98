#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/EntryReader.h"
#include "report/ReportOptions.h"
#include "report/SessionReader.h"
#include "report/TemporaryFile.h"
#include "report/TimeZone.h"
#include "report/UsageFigures.h"

// What the report asks of the system it runs on: the store it reads, the local zone, its
// standard streams. Each system has a folder of its own with these.
namespace tarnweld::report {

// The reader of the store the options name: on Linux the journal or Windows' exported events,
// on Windows only those.
struct OpenedReader {
    std::unique_ptr<EntryReader> reader;  // null when it cannot be opened, and then:
    std::string error;
    bool wrongArguments = false;  // the options name what is not there (a user)
    // The reader, where it builds the sessions itself.
    SessionReader* sessions = nullptr;
};
OpenedReader OpenReader(const ReportOptions& options);

// Where the entries read are loaded as well (--store): a PostgreSQL database, on Linux.
class EntryStore {
public:
    virtual ~EntryStore() = default;
    // Every entry read, used or not; after a failure the rest are passed over.
    virtual void Add(const Entry& entry, const ReportNames& names) = 0;
    // After the last entry: false, with the reason, when the load failed.
    virtual bool Finish(std::string& error) = 0;
};
struct OpenedStore {
    std::unique_ptr<EntryStore> store;  // null where none was asked for, or on an error:
    std::string error;
};
// Reader is the store's source, which it may tell where the last load left each journal.
OpenedStore OpenStore(const ReportOptions& options, EntryReader& reader);

// What works the figures out: the report itself, or for --from on Linux the database, where it
// takes a table of the connection's own (a standby does not: there the report does).
struct OpenedFigures {
    std::unique_ptr<UsageFigures> figures;  // null on an error:
    std::string error;
};
OpenedFigures OpenFigures(const ReportOptions& options, TimeZone zone);

// The local zone's offset from UTC at a moment. Zones that count leap seconds (right/) give the
// time of day with them in; the offset leaves them out, as the count of seconds does.
Seconds LocalOffset(Seconds time);

// The command line as main received it, in UTF-8.
std::vector<std::string> CommandLine(int argc, char** argv);

bool StandardErrorIsTerminal();

// Standard input, read byte for byte.
std::FILE* BinaryStandardInput();

}  // namespace tarnweld::report
