/*
 * Loads entries into a month-partitioned PostgreSQL table, leaving out those already there.
 * Prepare makes the schema; the first Add or Finish then opens one transaction, which takes an
 * advisory lock and makes a temporary table. Add writes watch entries straight into the table and
 * buffers the others as COPY text, which Flush sends to the temporary table and moves on from
 * there. Finish flushes the rest, saves the sources' cursors and commits, so entries and cursors
 * become visible together or not at all.
 */
#include "report/PostgresStore.h"

#include <ctime>
#include <optional>
#include <string_view>

namespace tarnweld::report {
namespace {

constexpr std::size_t kBatch = 50000;
// The columns of a row without watched, which is set only for watch entries. RowOf, kIsBytes,
// kCopy and kInsertWatch share one column order and must change together.
constexpr std::size_t kColumns = 17;
// Months from 1970 to 9999 get a partition each; any other time goes to a partition of its
// own, so that no time an entry may give fails to load.
constexpr std::int64_t kEndOfMonths = 253402300800;  // 10000-01-01

// The lock makes sessions that prepare or load at the same time take turns, as IF NOT EXISTS alone
// can still collide when two create the same object. The primary key includes time because
// PostgreSQL wants the partition column in a unique key of a partitioned table.
constexpr std::string_view kSchema = R"(
SELECT pg_advisory_xact_lock(7343012);
CREATE SCHEMA IF NOT EXISTS tarnweld;
CREATE TABLE IF NOT EXISTS tarnweld.entries (
    time bigint NOT NULL,
    kind smallint NOT NULL,
    computer bytea NOT NULL,
    monitor bytea NOT NULL,
    boot bytea NOT NULL,
    program bytea,
    pid bigint NOT NULL,
    process_start bigint,
    run_seconds bigint NOT NULL,
    user_name bytea,
    uid bigint,
    session bigint,
    interval_ms bigint NOT NULL,
    version bytea NOT NULL,
    origin_boot bytea NOT NULL,
    origin_monotonic bigint NOT NULL,
    origin_realtime bigint NOT NULL,
    watched bytea[],
    PRIMARY KEY (origin_realtime, origin_monotonic, origin_boot, kind, computer, pid, time)
) PARTITION BY RANGE (time);
CREATE TABLE IF NOT EXISTS tarnweld.entries_other PARTITION OF tarnweld.entries DEFAULT;
CREATE TABLE IF NOT EXISTS tarnweld.sources (
    source text PRIMARY KEY,
    cursor text NOT NULL,
    loaded timestamptz NOT NULL DEFAULT now()
);
COMMENT ON TABLE tarnweld.sources IS
    'each journal source (machine and sequence-number ids) loaded, and the journal''s cursor of its last entry';
CREATE INDEX IF NOT EXISTS entries_by_instance ON tarnweld.entries (computer, boot, pid);
COMMENT ON TABLE tarnweld.entries IS
    'tarnweld''s journal entries: time in seconds since 1970 UTC, kind 0 start, 1 stop, 2 watch, 3 checkpoint, 4 unwatched, 5 end';
)";

// Rows come by COPY into a table of this session's, then into the entries where they are not
// there yet.
constexpr std::string_view kLoadTable =
    "CREATE TEMPORARY TABLE IF NOT EXISTS load (LIKE tarnweld.entries) ON COMMIT DROP";
// Leaves out watched, which is therefore NULL in these rows.
constexpr std::string_view kCopy =
    "COPY pg_temp.load (time, kind, computer, monitor, boot, program, pid, process_start, "
    "run_seconds, user_name, uid, session, interval_ms, version, origin_boot, origin_monotonic, "
    "origin_realtime) FROM STDIN";
// LIKE copies the columns in order, which SELECT * relies on, but not the primary key, so a
// duplicate within a batch gets through COPY and is dropped here by ON CONFLICT. The TRUNCATE
// empties the table for the next batch; without it, earlier rows would be moved again.
constexpr std::string_view kMove =
    "INSERT INTO tarnweld.entries SELECT * FROM pg_temp.load ON CONFLICT DO NOTHING; "
    "TRUNCATE pg_temp.load";

// A watch entry with the names it watches, one at a time: there is one a monitor's run.
constexpr std::string_view kInsertWatch =
    "INSERT INTO tarnweld.entries (time, kind, computer, monitor, boot, program, pid, "
    "process_start, run_seconds, user_name, uid, session, interval_ms, version, origin_boot, "
    "origin_monotonic, origin_realtime, watched) VALUES ($1, $2, $3, $4, $5, $6, $7, $8, $9, "
    "$10, $11, $12, $13, $14, $15, $16, $17, $18::bytea[]) ON CONFLICT DO NOTHING";

using Value = std::optional<std::string>;

// An array element as PostgreSQL reads it: quoted, a backslash doubled.
std::string Element(const std::string& bytes) {
    // The byte "a" becomes "\\x61" with its quotes; the array parser takes one backslash away and
    // leaves \x61, bytea's hexadecimal form.
    return "\"\\\\x" + HexOf(bytes) + "\"";
}

// A value as COPY's text format reads it: bytes as hexadecimal after a doubled backslash,
// numbers as they are, NULL as \N.
void AppendCopyValue(std::string& line, const std::optional<std::string>& value, bool bytes) {
    // Hexadecimal also keeps a tab, newline or backslash in a name from being read as COPY's own
    // syntax. The last branch writes values unescaped, so it suits only text without those
    // characters, such as decimal numbers.
    if (!value) {
        line += "\\N";
    } else if (bytes) {
        line += "\\\\x";
        line += HexOf(*value);
    } else {
        line += *value;
    }
}

std::string Bytes(const Id128& id) {
    return {reinterpret_cast<const char*>(id.data()), id.size()};
}

// The kinds whose program is stored; for the others RowOf writes NULL.
bool HasInstance(EntryKind kind) {
    return kind == EntryKind::Start || kind == EntryKind::Stop || kind == EntryKind::Unwatched;
}

// The row's values: numbers as decimal text, bytes as they are; which are bytes.
std::vector<Value> RowOf(const Entry& entry, const ReportNames& names) {
    const bool instance = HasInstance(entry.kind);
    const auto number = [](auto value) { return Value(std::to_string(value)); };
    const auto optional = [&](const auto& value) { return value ? number(*value) : Value(); };
    return {number(entry.time),
            number(static_cast<int>(entry.kind)),
            names.computers.Name(entry.computer),
            Bytes(entry.monitor),
            Bytes(entry.boot),
            instance ? Value(names.programs.Name(entry.program)) : Value(),
            number(entry.pid),
            optional(entry.processStart),
            number(entry.runSeconds),
            entry.user == kNoName ? Value() : Value(names.users.Name(entry.user)),
            optional(entry.uid),
            optional(entry.session),
            number(entry.intervalMs),
            entry.version,
            Bytes(entry.origin.bootId),
            number(entry.origin.monotonic),
            number(entry.origin.realtime)};
}

constexpr bool kIsBytes[kColumns] = {false, false, true,  true,  true, true, false, false, false,
                                     true,  false, false, false, true, true, false, false};

// Counts months as year * 12 + month from 0, so January 1970 is 1970 * 12 + 0 = 23640 and adding 1
// gives the next month, over a year's end too. Times before 1970 or from the year 10000 give
// nullopt.
std::optional<std::int64_t> MonthOf(std::int64_t time) {
    if (time < 0 || time >= kEndOfMonths) {
        return std::nullopt;
    }
    const auto seconds = static_cast<std::time_t>(time);
    std::tm fields{};
    gmtime_r(&seconds, &fields);
    return (fields.tm_year + 1900) * 12 + fields.tm_mon;
}

// The inverse of MonthOf, in UTC: 23640 gives year 1970, month 0, and so second 0. It also takes
// the month after December 9999, needed as the upper bound of that partition.
std::int64_t MonthStart(std::int64_t month) {
    std::tm fields{};
    fields.tm_year = static_cast<int>(month / 12) - 1900;
    fields.tm_mon = static_cast<int>(month % 12);
    fields.tm_mday = 1;
    return static_cast<std::int64_t>(timegm(&fields));
}

}  // namespace

// The advisory lock lasts until the COMMIT, so it covers all the statements that create something.
bool PostgresStore::Prepare(PgConnection& connection, std::string& error) {
    return connection.Run("BEGIN;" + std::string(kSchema) + "COMMIT;", error);
}

// Runs its statements once. The lock is held until Finish commits, so a second loader waits here
// until then; the temporary table goes at that commit as well.
bool PostgresStore::Begin(std::string& error) {
    if (!begun) {
        begun = database.Run(
            "BEGIN; SELECT pg_advisory_xact_lock(7343012); " + std::string(kLoadTable), error);
    }
    return begun;
}

bool PostgresStore::MakePartition(std::int64_t month, std::string& error) {
    // Asks the server once for each month; the set remembers the months already handled.
    if (!partitions.insert(month).second) {
        return true;
    }
    // The month within the year counts from 0, so 23640 gives entries_1970_01; 8 becomes 09, and 9
    // becomes 10 without a padding zero.
    const std::string name = "entries_" + std::to_string(month / 12) + "_" +
                             (month % 12 < 9 ? "0" : "") + std::to_string(month % 12 + 1);
    return database.Run("CREATE TABLE IF NOT EXISTS tarnweld." + name +
                            " PARTITION OF tarnweld.entries FOR VALUES FROM (" +
                            std::to_string(MonthStart(month)) + ") TO (" +
                            std::to_string(MonthStart(month + 1)) + ")",
                        error);
}

bool PostgresStore::Add(const Entry& entry, const ReportNames& names, std::string& error) {
    if (!Begin(error)) {
        return false;
    }
    // The partition has to exist before the row reaches the entries. Otherwise the row would land
    // in the default partition, and PostgreSQL would then refuse to create a partition for a month
    // whose rows are held there.
    if (const auto month = MonthOf(entry.time); month && !MakePartition(*month, error)) {
        return false;
    }
    std::vector<Value> row = RowOf(entry, names);
    if (entry.kind == EntryKind::Watch) {
        std::string watched = "{";
        for (const NameId name : entry.watched) {
            // A size above 1 means that an element already follows the opening brace, so a comma
            // is due.
            watched += (watched.size() > 1 ? "," : "") + Element(names.programs.Name(name));
        }
        for (std::size_t column = 0; column < kColumns; ++column) {
            // A query parameter isn't unescaped as COPY text is, so a single backslash goes before
            // the x.
            if (row[column] && kIsBytes[column]) {
                row[column] = "\\x" + HexOf(*row[column]);
            }
        }
        row.emplace_back(watched + "}");
        const PgResult result = database.Query(std::string(kInsertWatch), row);
        if (!result.Ok()) {
            error = database.Error();
            return false;
        }
        ++loaded;
        return true;
    }
    for (std::size_t column = 0; column < kColumns; ++column) {
        copy += column == 0 ? "" : "\t";
        AppendCopyValue(copy, row[column], kIsBytes[column]);
    }
    copy += '\n';
    // Counts entries accepted from the caller, including those that ON CONFLICT later drops as
    // already there.
    ++loaded;
    return ++rows < kBatch || Flush(error);
}

bool PostgresStore::Flush(std::string& error) {
    if (rows == 0) {
        return true;
    }
    // The count and the buffer are reset whether or not the batch gets through, so a failed batch
    // isn't sent again.
    rows = 0;
    const bool moved =
        database.CopyIn(std::string(kCopy), copy, error) && database.Run(std::string(kMove), error);
    copy.clear();
    return moved;
}

// The sources table must exist, so Prepare comes first. An empty map means that nothing was loaded
// yet, nullopt that the query failed.
std::optional<PostgresStore::Cursors> PostgresStore::ReadCursors(PgConnection& connection,
                                                                 std::string& error) {
    const PgResult rows = connection.Query("SELECT source, cursor FROM tarnweld.sources", {});
    if (!rows.Ok()) {
        error = connection.Error();
        return std::nullopt;
    }
    Cursors cursors;
    for (int row = 0; row < rows.Rows(); ++row) {
        cursors.emplace(rows.Text(row, 0), rows.Text(row, 1));
    }
    return cursors;
}

// Begin comes first because there may have been no Add, and the cursors still need a transaction.
// The cursors are written after the last batch, so a failed batch leaves the old ones in place.
bool PostgresStore::Finish(const Cursors& cursors, std::string& error) {
    if (!Begin(error) || !Flush(error)) {
        return false;
    }
    for (const auto& [source, cursor] : cursors) {
        const PgResult saved = database.Query(
            "INSERT INTO tarnweld.sources (source, cursor) VALUES ($1, $2) ON CONFLICT (source) "
            "DO UPDATE SET cursor = excluded.cursor, loaded = now()",
            {source, cursor});
        if (!saved.Ok()) {
            error = database.Error();
            return false;
        }
    }
    return database.Run("COMMIT", error);
}

}  // namespace tarnweld::report
