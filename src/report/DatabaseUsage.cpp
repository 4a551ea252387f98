#include "report/DatabaseUsage.h"

namespace tarnweld::report {
namespace {

// The figures of all sessions together; the groups' come after.
constexpr PostgresFigures::Group kTotal = 0;

}  // namespace

std::optional<DatabaseUsage> DatabaseUsage::Open(const std::string& target, UsageGroups grouping,
                                                 std::string& error) {
    auto connection = PgConnection::Connect(target, error);
    if (!connection) {
        return std::nullopt;
    }
    // A standby takes no table, not even one of the connection's own.
    const PgResult readOnly = connection->Query("SHOW transaction_read_only", {});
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
    figures.Add(kTotal, session->start, session->end, session->IsOpen(), session->computer,
                session->user);
    Seconds start = session->start;
    while (grouping.Splits()) {
        const Seconds next = grouping.NextTurn(start);
        if (session->end <= next || next == start) {
            break;
        }
        Add(grouping.KeyOf(*session, start), *session, start, next, false);
        start = next;
    }
    Add(grouping.KeyOf(*session, start), *session, start, session->end, session->IsOpen());
}

void DatabaseUsage::Add(const UsageGroups::Key& key, const Session& session, Seconds start,
                        Seconds end, bool open) {
    const auto group =
        groups.try_emplace(key, static_cast<PostgresFigures::Group>(groups.size() + 1)).first;
    figures.Add(group->second, start, end, open, session.computer, session.user);
}

bool DatabaseUsage::Finish(const ReportNames& names, const RowSink& rows, std::string& error) {
    const auto worked = figures.Result(groups.size() + 1, error);
    if (!worked) {
        return false;
    }
    total = (*worked)[kTotal];
    std::vector<UsageRow> finished;
    finished.reserve(groups.size());
    for (const auto& [key, group] : groups) {
        finished.push_back(UsageGroups::RowOf(key, (*worked)[group]));
    }
    grouping.Sort(finished, names);
    for (const UsageRow& row : finished) {
        rows(row);
    }
    return true;
}

}  // namespace tarnweld::report
