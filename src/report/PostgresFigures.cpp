#include "report/PostgresFigures.h"

#include <string_view>

#include "report/Entry.h"

namespace tarnweld::report {
namespace {

constexpr std::size_t kBatch = 50000;

// Each span with its group: the day, month, computer, program and user it is grouped by (zero
// for a field the report is not grouped by), or all sessions together.
constexpr std::string_view kTable =
    "CREATE TEMPORARY TABLE spans (whole boolean, day bigint, month bigint, computer_group bigint, "
    "program bigint, user_group bigint, start bigint, stop bigint, open boolean, computer bigint, "
    "user_key bigint, in_use_key bigint)";

constexpr std::string_view kCopy =
    "COPY pg_temp.spans (whole, day, month, computer_group, program, user_group, start, stop, "
    "open, computer, user_key, in_use_key) FROM STDIN";

constexpr int kFetch = 10000;

// What each figure is, as the report's own sweep works it out. Each span has a holder of each
// kind: its computer, its user (an unknown owner is one user of its computer), and the holder of
// its time in use (its computer and user where the report is by user; otherwise the computer's
// islands serve). A holder's spans that overlap or touch make one island, found in one pass
// over them in time order: a span begins one where it starts after all before it ended, and
// ends one where the next starts after all so far ended. The most spans (kind 0) or
// islands running at one moment, begins before ends within a second, is the peak of that kind,
// first reached at the latest moment that passed every count before it; the islands of time in
// use add up.
constexpr std::string_view kFigures = R"SQL(
WITH held AS (
    SELECT {group}, 1 AS kind, computer AS holder, start, stop FROM pg_temp.spans
    UNION ALL SELECT {group}, 2, user_key, start, stop FROM pg_temp.spans
    UNION ALL SELECT {group}, 3, in_use_key, start, stop FROM pg_temp.spans WHERE {by_user}
), swept AS (
    SELECT {group}, kind, start,
        start > coalesce(max(stop) OVER (w ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING),
                         start - 1) AS begins,
        max(stop) OVER (w ROWS UNBOUNDED PRECEDING) AS reach,
        lead(start) OVER w AS next
    FROM held WINDOW w AS (PARTITION BY {group}, kind, holder ORDER BY start, stop)
), edges AS (
    SELECT {group}, kind, e.at, e.side, e.step
    FROM swept CROSS JOIN LATERAL (VALUES (start, 0, 1, begins),
        (reach, 1, -1, next IS NULL OR next > reach)) AS e (at, side, step, bound)
    WHERE e.bound
    UNION ALL SELECT {group}, 0, start, 0, 1 FROM pg_temp.spans
    UNION ALL SELECT {group}, 0, stop, 1, -1 FROM pg_temp.spans
), running AS (
    SELECT {group}, kind, at, side,
        sum(step) OVER (PARTITION BY {group}, kind ORDER BY at, side
                        ROWS UNBOUNDED PRECEDING) AS n
    FROM edges
), reached AS (
    SELECT {group}, kind, at, side, n,
        n > coalesce(max(n) OVER (PARTITION BY {group}, kind ORDER BY at, side
                                  ROWS BETWEEN UNBOUNDED PRECEDING AND 1 PRECEDING), 0) AS record
    FROM running
), kinds AS (
    SELECT {group}, kind, max(n) AS peak, max(at) FILTER (WHERE record) AS reached,
        sum(CASE WHEN side = 1 THEN at ELSE -at END) AS in_use
    FROM reached GROUP BY {group}, kind
), sums AS (
    SELECT {group}, count(*) AS sessions, count(*) FILTER (WHERE open) AS open,
        sum(stop - start) AS run_time, max(stop - start) AS longest, min(start) AS first_start,
        max(stop) FILTER (WHERE NOT open) AS last_stop
    FROM pg_temp.spans GROUP BY {group}
)
SELECT {group}, s.sessions, s.open, s.run_time, s.longest, s.first_start, s.last_stop,
    max(k.in_use) FILTER (WHERE k.kind = {in_use_kind}),
    max(k.peak) FILTER (WHERE k.kind = 0), max(k.reached) FILTER (WHERE k.kind = 0),
    max(k.peak) FILTER (WHERE k.kind = 1), max(k.reached) FILTER (WHERE k.kind = 1),
    max(k.peak) FILTER (WHERE k.kind = 2), max(k.reached) FILTER (WHERE k.kind = 2)
FROM sums s JOIN kinds k USING ({group})
GROUP BY {group}, s.sessions, s.open, s.run_time, s.longest, s.first_start, s.last_stop
ORDER BY whole DESC, day, month
)SQL";

// The query with its blanks filled in: the group's columns, and how the time in use is
// held.
std::string FiguresQuery(bool byUser) {
    std::string query(kFigures);
    const auto fill = [&](std::string_view word, std::string_view with) {
        for (std::size_t at; (at = query.find(word)) != std::string::npos;) {
            query.replace(at, word.size(), with);
        }
    };
    fill("{group}", "whole, day, month, computer_group, program, user_group");
    fill("{by_user}", byUser ? "true" : "false");
    fill("{in_use_kind}", byUser ? "3" : "1");
    return query;
}

enum Column : int {
    kWhole,
    kDay,
    kMonth,
    kComputerGroup,
    kProgramGroup,
    kUserGroup,
    kSessions,
    kOpen,
    kRunTime,
    kLongest,
    kFirstStart,
    kLastStop,
    kInUse,
    kInstances,
    kInstancesAt,
    kComputers,
    kComputersAt,
    kUsers,
    kUsersAt
};

Figures FiguresOf(const PgResult& rows, int row) {
    Figures figures;
    figures.sessions = rows.Number<std::uint64_t>(row, kSessions);
    figures.open = rows.Number<std::uint64_t>(row, kOpen);
    figures.runTime = rows.Number<Seconds>(row, kRunTime);
    figures.longest = rows.Number<Seconds>(row, kLongest);
    figures.firstStart = rows.Number<Seconds>(row, kFirstStart);
    if (!rows.IsNull(row, kLastStop)) {
        figures.lastStop = rows.Number<Seconds>(row, kLastStop);
    }
    figures.inUse = rows.Number<Seconds>(row, kInUse);
    const auto peak = [&](int count, int at) {
        return Peak{rows.Number<std::uint64_t>(row, count), rows.Number<Seconds>(row, at)};
    };
    figures.instances = peak(kInstances, kInstancesAt);
    figures.computers = peak(kComputers, kComputersAt);
    figures.users = peak(kUsers, kUsersAt);
    return figures;
}

void AppendNumber(std::string& line, auto number) {
    line += std::to_string(number);
    line += '\t';
}

}  // namespace

std::optional<PostgresFigures> PostgresFigures::Open(PgConnection connection, bool usersApart,
                                                     std::string& error) {
    if (!connection.Run(std::string(kTable), error)) {
        return std::nullopt;
    }
    return PostgresFigures(std::move(connection), usersApart);
}

void PostgresFigures::Add(const std::optional<UsageGroups::Key>& group, Seconds start, Seconds end,
                          bool open, NameId computer, NameId user) {
    const auto [day, month, computerGroup, program, userGroup] = group.value_or(UsageGroups::Key{});
    copy += group ? "f\t" : "t\t";
    for (const std::int64_t value : {day, month, std::int64_t{computerGroup}, std::int64_t{program},
                                     std::int64_t{userGroup}, start, end}) {
        AppendNumber(copy, value);
    }
    copy += open ? "t\t" : "f\t";
    AppendNumber(copy, computer);
    AppendNumber(copy, UserKey(computer, user));
    copy += std::to_string(PlaceKey(computer, user, byUser));
    copy += '\n';
    if (++buffered == kBatch) {
        Flush();
    }
}

void PostgresFigures::Flush() {
    if (buffered > 0 && failure.empty()) {
        database.CopyIn(std::string(kCopy), copy, failure);
    }
    copy.clear();
    buffered = 0;
}

bool PostgresFigures::Result(const GroupSink& groups, std::string& error) {
    Flush();
    if (!failure.empty()) {
        error = failure;
        return false;
    }
    if (!database.Run("BEGIN; DECLARE figures NO SCROLL CURSOR FOR " + FiguresQuery(byUser),
                      error)) {
        return false;
    }
    const bool fetched = database.FetchAll(
        "figures", kFetch,
        [&](const PgResult& rows) {
            for (int row = 0; row < rows.Rows(); ++row) {
                std::optional<UsageGroups::Key> group;
                if (rows.Text(row, kWhole) == "f") {
                    group = UsageGroups::Key{rows.Number<Seconds>(row, kDay),
                                             rows.Number<Seconds>(row, kMonth),
                                             rows.Number<NameId>(row, kComputerGroup),
                                             rows.Number<NameId>(row, kProgramGroup),
                                             rows.Number<NameId>(row, kUserGroup)};
                }
                groups(group, FiguresOf(rows, row));
            }
        },
        error);
    return fetched && database.Run("COMMIT", error);
}

}  // namespace tarnweld::report
