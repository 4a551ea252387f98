/*
 * Reads the tarnweld.entries table back through a server-side cursor and turns the rows into Entry
 * values for the caller's sink. Read opens a read-only transaction, FetchAll hands over batches,
 * and EntryOf undoes the hexadecimal of the byte columns and interns names into the caller's
 * ReportNames. A failure to open the cursor or to fetch ends up in the problems of the returned
 * counts.
 */
#include "report/PostgresReader.h"

#include <cstring>
#include <optional>
#include <string_view>

namespace tarnweld::report {
namespace {

constexpr int kBatch = 10000;

// Byte columns travel as hexadecimal, which holds no comma, so the commas between watched names
// can only be separators. The sort columns are those of the table's primary key, so no two rows
// tie and the order is fully fixed.
constexpr std::string_view kCursor =
    "DECLARE entries NO SCROLL CURSOR FOR SELECT time, kind, encode(computer, 'hex'), "
    "encode(monitor, 'hex'), encode(boot, 'hex'), encode(program, 'hex'), pid, process_start, "
    "run_seconds, encode(user_name, 'hex'), uid, session, interval_ms, encode(version, 'hex'), "
    "encode(origin_boot, 'hex'), origin_monotonic, origin_realtime, "
    "array_to_string(ARRAY(SELECT encode(w, 'hex') FROM unnest(watched) AS w), ',') "
    "FROM tarnweld.entries ORDER BY origin_realtime, origin_monotonic, origin_boot, kind, "
    "computer, pid, time";

// Positions in the cursor's SELECT list: a column added or moved there must be added or moved here
// too.
enum Column : int {
    kTime,
    kKind,
    kComputer,
    kMonitor,
    kBoot,
    kProgram,
    kPid,
    kProcessStart,
    kRunSeconds,
    kUser,
    kUid,
    kSession,
    kInterval,
    kVersion,
    kOriginBoot,
    kOriginMonotonic,
    kOriginRealtime,
    kWatched
};

// Shorter input leaves the remaining bytes zero, longer input is cut.
Id128 IdOf(const std::string& hex) {
    Id128 id{};
    const std::string bytes = FromHex(hex);
    std::memcpy(id.data(), bytes.data(), std::min(bytes.size(), id.size()));
    return id;
}

// Keeps NULL apart from zero, since a uid of 0 is a real user.
template <typename Integer>
std::optional<Integer> OptionalOf(const PgResult& rows, int row, int column) {
    return rows.IsNull(row, column) ? std::nullopt
                                    : std::optional(rows.Number<Integer>(row, column));
}

Entry EntryOf(const PgResult& rows, int row, ReportNames& names) {
    Entry entry;
    const auto text = [&](int column) { return FromHex(rows.Text(row, column)); };
    entry.time = rows.Number<Seconds>(row, kTime);
    entry.kind = static_cast<EntryKind>(rows.Number<int>(row, kKind));
    entry.computer = names.computers.Intern(text(kComputer));
    entry.monitor = IdOf(rows.Text(row, kMonitor));
    entry.boot = IdOf(rows.Text(row, kBoot));
    if (!rows.IsNull(row, kProgram)) {
        entry.program = names.programs.Intern(text(kProgram));
    }
    entry.pid = rows.Number<std::uint32_t>(row, kPid);
    entry.processStart = OptionalOf<std::int64_t>(rows, row, kProcessStart);
    entry.runSeconds = rows.Number<std::uint64_t>(row, kRunSeconds);
    if (!rows.IsNull(row, kUser)) {
        entry.user = names.users.Intern(text(kUser));
    }
    entry.uid = OptionalOf<std::uint32_t>(rows, row, kUid);
    entry.session = OptionalOf<std::uint32_t>(rows, row, kSession);
    entry.intervalMs = rows.Number<std::uint32_t>(row, kInterval);
    entry.version = text(kVersion);
    entry.origin.bootId = IdOf(rows.Text(row, kOriginBoot));
    entry.origin.monotonic = rows.Number<std::uint64_t>(row, kOriginMonotonic);
    entry.origin.realtime = rows.Number<std::uint64_t>(row, kOriginRealtime);
    if (entry.kind == EntryKind::Watch) {
        std::string_view watched = rows.Text(row, kWatched);
        const std::string list(watched);
        // For "6162,63" the first comma is at 4 and the next name starts at 5; no comma follows,
        // so min turns npos into the size, 7, and the loop ends with at 8. An empty list gives no
        // names.
        for (std::size_t at = 0; at < list.size();) {
            const std::size_t comma = std::min(list.find(',', at), list.size());
            entry.watched.push_back(names.programs.Intern(FromHex(list.substr(at, comma - at))));
            at = comma + 1;
        }
    }
    return entry;
}

}  // namespace

ReadCounts PostgresReader::Read(ReportNames& names, const EntrySink& entries,
                                const ProgressSink& progress) {
    ReadCounts counts;
    std::string error;
    // A cursor declared without HOLD lives only inside a transaction, so the transaction stays
    // open until the COMMIT below.
    if (!database.Run("BEGIN ISOLATION LEVEL REPEATABLE READ READ ONLY; " + std::string(kCursor),
                      error)) {
        counts.problems.push_back({"the database", error});
        return counts;
    }
    // The planner's estimate of the rows, enough to say how far the reading is.
    const PgResult estimate = database.Query(
        "SELECT coalesce(sum(greatest(reltuples, 0)), 0) FROM pg_class WHERE relnamespace = "
        "'tarnweld'::regnamespace AND relkind = 'r' AND relname LIKE 'entries%'",
        {});
    // Zero stands for no usable estimate; progress is then told 0.0 and nothing is divided by it.
    const double expected =
        estimate.Ok() && estimate.Rows() == 1 ? std::stod(estimate.Text(0, 0)) : 0.0;
    const bool fetched = database.FetchAll(
        "entries", kBatch,
        [&](const PgResult& rows) {
            for (int row = 0; row < rows.Rows(); ++row) {
                entries(EntryOf(rows, row, names));
                ++counts.entries;
            }
            progress(expected > 0 ? static_cast<double>(counts.entries) / expected : 0.0,
                     counts.entries);
        },
        error);
    if (!fetched) {
        counts.problems.push_back({"the database", error});
    }
    // Closes the cursor with its transaction; after a failed statement PostgreSQL makes this a
    // rollback.
    database.Run("COMMIT", error);
    return counts;
}

}  // namespace tarnweld::report
