#pragma once

#include <string>

#include "report/EntryReader.h"
#include "report/PgConnection.h"

namespace tarnweld::report {

// The entries a PostgresStore loaded, read back in time order a batch at a time, as a journal
// reader hands them over: the same entries give the same report.
class PostgresReader : public EntryReader {
public:
    explicit PostgresReader(PgConnection connection) : database(std::move(connection)) {}

    // A statement that fails is one of the problems.
    ReadCounts Read(ReportNames& names, const EntrySink& entries,
                    const ProgressSink& progress) override;

private:
    PgConnection database;
};

}  // namespace tarnweld::report
