#pragma once

#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "report/PgConnection.h"
#include "report/PostgresFigures.h"
#include "report/UsageFigures.h"

namespace tarnweld::report {

// The figures of a report from the database (--from), worked out by PostgreSQL: each session,
// once decided, goes to it part by part with its group, and one query gives every group's
// figures, a day's (or month's) at a time where the rows come by day or month first. The
// report keeps neither the sessions nor the groups.
class DatabaseUsage final : public UsageFigures {
public:
    // Nullopt and the reason in error when the database cannot take the sessions; a server
    // that takes no writes at all (a standby) gives nullopt without an error.
    static std::optional<DatabaseUsage> Open(const std::string& target, UsageGroups grouping,
                                             std::string& error);

    void Begun(SessionId, const Session&) override {}
    void Foreseen(SessionId, const std::optional<Session>&) override {}
    void Ended(SessionId id, const std::optional<Session>& session) override;
    void Settled(Seconds) override {}
    bool Finish(const ReportNames& names, const RowSink& rows, std::string& error) override;
    Figures Total() const override { return total; }

private:
    DatabaseUsage(UsageGroups groupedBy, PostgresFigures made)
        : grouping(std::move(groupedBy)), figures(std::move(made)) {}

    UsageGroups grouping;
    PostgresFigures figures;
    Figures total;
};

}  // namespace tarnweld::report
