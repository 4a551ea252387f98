/*
 * Feeds decided sessions to PostgreSQL and reads the figures back. Open connects and prepares the
 * figures, Ended adds each session once whole and again in parts by group, and Finish sorts the
 * resulting rows and passes them on. Total holds its default until Finish has received the
 * ungrouped result.
 */
#include "report/DatabaseUsage.h"

namespace tarnweld::report {

std::optional<DatabaseUsage> DatabaseUsage::Open(const std::string& target, UsageGroups grouping,
                                                 std::string& error) {
    auto connection = PgConnection::Connect(target, error);
    if (!connection) {
        return std::nullopt;
    }
    // A standby takes no table, not even one of the connection's own.
    const PgResult readOnly = connection->Query("SHOW transaction_read_only", {});
    // A failed SHOW does not refuse the database; opening the figures below then decides.
    if (readOnly.Ok() && readOnly.Rows() == 1 && readOnly.Text(0, 0) == "on") {
        return std::nullopt;
    }
    const bool byUser = grouping.Has(GroupField::User);
    auto figures = PostgresFigures::Open(std::move(*connection), byUser, error);
    if (!figures) {
        return std::nullopt;
    }
    return DatabaseUsage(std::move(grouping), std::move(*figures));
}

void DatabaseUsage::Ended(SessionId, const std::optional<Session>& session) {
    if (!session) {
        return;
    }
    // Without a group, the session counts once towards the total, however many parts follow.
    figures.Add(std::nullopt, session->start, session->end, session->IsOpen(), session->computer,
                session->user);
    Seconds start = session->start;
    // With turns at 100 and 200, a session from 50 to 230 gives 50-100, 100-200 and, after the
    // loop, 200-230. Only that last part can be open. An end exactly on a turn leaves no empty
    // part, and a turn that does not advance ends the loop.
    while (grouping.Splits()) {
        const Seconds next = grouping.NextTurn(start);
        if (session->end <= next || next == start) {
            break;
        }
        figures.Add(grouping.KeyOf(*session, start), start, next, false, session->computer,
                    session->user);
        start = next;
    }
    figures.Add(grouping.KeyOf(*session, start), start, session->end, session->IsOpen(),
                session->computer, session->user);
}

bool DatabaseUsage::Finish(const ReportNames& names, const RowSink& rows, std::string& error) {
    // Rows of one period at a time, in the order of the grouping fields.
    std::vector<UsageRow> period;
    const auto handOver = [&] {
        grouping.Sort(period, names);
        for (const UsageRow& row : period) {
            rows(row);
        }
        period.clear();
    };
    const bool byTimeFirst = grouping.TimeFirst();
    const bool worked = figures.Result(
        [&](const std::optional<UsageGroups::Key>& group, const Figures& result) {
            if (!group) {
                total = result;
                return;
            }
            UsageRow row = UsageGroups::RowOf(*group, result);
            if (byTimeFirst && !period.empty() &&
                (period.back().day != row.day || period.back().month != row.month)) {
                handOver();
            }
            period.push_back(std::move(row));
        },
        error);
    // No later row triggers the last hand-over. After a failure these rows are held back, though
    // earlier periods may already be out.
    if (worked) {
        handOver();
    }
    return worked;
}

}  // namespace tarnweld::report
