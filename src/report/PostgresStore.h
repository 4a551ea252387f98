#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "report/Entry.h"
#include "report/PgConnection.h"

namespace tarnweld::report {

// The monitor's entries in a PostgreSQL schema of their own, "tarnweld": one table of entries
// partitioned by month of the event's time, its key in the order the report reads them, and an
// index by instance. Loading
// is idempotent: an entry already there (the same origin, kind, computer and pid) is left as
// it is, so a timer may load overlapping stretches of the journal again and again.
class PostgresStore {
public:
    // Makes the schema where it is missing; false and libpq's reason in error when it fails.
    static bool Prepare(PgConnection& connection, std::string& error);

    explicit PostgresStore(PgConnection& connection) : database(connection) {}

    // Where the last loads left each journal source: its id, and the cursor of its last entry.
    using Cursors = std::map<std::string, std::string>;
    static std::optional<Cursors> ReadCursors(PgConnection& connection, std::string& error);

    // Loads entries in batches, in one transaction that Finish commits with the sources'
    // cursors, so that the next load resumes where this one ended.
    bool Add(const Entry& entry, const ReportNames& names, std::string& error);
    bool Finish(const Cursors& cursors, std::string& error);
    std::uint64_t Loaded() const { return loaded; }

private:
    bool Begin(std::string& error);
    bool Flush(std::string& error);
    bool MakePartition(std::int64_t month, std::string& error);

    PgConnection& database;
    bool begun = false;
    std::string copy;  // rows in COPY's text format
    std::size_t rows = 0;
    std::set<std::int64_t> partitions;
    std::uint64_t loaded = 0;
};

}  // namespace tarnweld::report
