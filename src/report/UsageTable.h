#pragma once

#include <map>
#include <tuple>
#include <vector>

#include "report/Entry.h"
#include "report/Figures.h"
#include "report/NameTable.h"
#include "report/Session.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

enum class GroupField { Computer, Program, User, Day, Month };

// One row of a report: the group's values in the fields it is grouped by (the others unused).
struct UsageRow {
    NameId computer = 0;
    NameId program = 0;
    NameId user = kNoName;
    Seconds day = 0;    // its first second
    Seconds month = 0;  // its first second
    Figures figures;
};

// The figures of each group and of all sessions together. Grouped by day or month, a session
// that crosses midnight counts in each of its days with the part that lies in it.
class UsageTable {
public:
    UsageTable(std::vector<GroupField> fields, TimeZone daysIn);

    void Add(const Session& session);
    // The rows in the order of the grouping fields: names by their bytes, days by date.
    std::vector<UsageRow> Rows(const ReportNames& names);
    Figures Total() { return total.Result(); }

private:
    using Key = std::tuple<NameId, NameId, NameId, Seconds, Seconds>;
    void AddPart(const Session& session, Seconds start, Seconds end, bool open);
    bool Has(GroupField field) const;

    std::vector<GroupField> groupBy;
    TimeZone zone;
    std::map<Key, FiguresAccumulator> groups;
    FiguresAccumulator total;
};

}  // namespace tarnweld::report
