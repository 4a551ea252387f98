#pragma once

#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "report/EntryReader.h"
#include "report/ReportOptions.h"
#include "report/TimeZone.h"

// What the report asks of the system it runs on: the store it reads, the local zone, its
// standard streams. Each system has a folder of its own with these.
namespace tarnweld::report {

// The reader of the store the options name: on Linux the journal or Windows' exported events,
// on Windows only those.
struct OpenedReader {
    std::unique_ptr<EntryReader> reader;  // null when it cannot be opened, and then:
    std::string error;
    bool wrongArguments = false;  // the options name what is not there (a user)
};
OpenedReader OpenReader(const ReportOptions& options);

// The local zone's offset from UTC at a moment. Zones that count leap seconds (right/) give the
// time of day with them in; the offset leaves them out, as the count of seconds does.
Seconds LocalOffset(Seconds time);

// The command line as main received it, in UTF-8.
std::vector<std::string> CommandLine(int argc, char** argv);

bool StandardErrorIsTerminal();

// Standard input, read byte for byte.
std::FILE* BinaryStandardInput();

}  // namespace tarnweld::report
