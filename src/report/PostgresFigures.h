#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <utility>

#include "report/Figures.h"
#include "report/NameTable.h"
#include "report/PgConnection.h"
#include "report/TimeZone.h"
#include "report/UsageFigures.h"

namespace tarnweld::report {

// The figures of groups of sessions (or of their parts in a day or month), worked out by
// PostgreSQL: the spans go by COPY into a table of this connection's own as they come, and one
// query sums each group up, with window functions for the peaks and the time in use. The report
// holds none of the spans.
class PostgresFigures {
public:
    // Makes the table on a connection of its own; nullopt and libpq's reason in error when it
    // cannot.
    static std::optional<PostgresFigures> Open(PgConnection connection, bool usersApart,
                                               std::string& error);

    // A session or its part in a group, or (nullopt) of all sessions together. The first
    // failure to hand spans over is said by Result.
    void Add(const std::optional<UsageGroups::Key>& group, Seconds start, Seconds end, bool open,
             NameId computer, NameId user);
    // Each group's figures, all sessions' first, then by day and month, a few thousand at a
    // time; false and libpq's reason in error when the query fails.
    using GroupSink =
        std::function<void(const std::optional<UsageGroups::Key>& group, const Figures& figures)>;
    bool Result(const GroupSink& groups, std::string& error);

private:
    PostgresFigures(PgConnection connection, bool usersApart)
        : database(std::move(connection)), byUser(usersApart) {}
    void Flush();

    PgConnection database;
    bool byUser;
    std::string copy;          // rows in COPY's text format
    std::size_t buffered = 0;  // rows in copy
    std::string failure;
};

}  // namespace tarnweld::report
