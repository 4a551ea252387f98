#pragma once

#include <functional>
#include <string>
#include <tuple>
#include <vector>

#include "report/Entry.h"
#include "report/Figures.h"
#include "report/NameTable.h"
#include "report/Session.h"
#include "report/SessionBuilder.h"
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

// What the sessions add up to, group by group, as the builder decides them: worked out by the
// report itself (UsageTable) or by the database it reads (DatabaseUsage).
class UsageFigures : public SessionSink {
public:
    // After the last session: hands each row over in the order of the grouping fields (names
    // by their bytes, days by date). False, with the reason, where the figures cannot be had.
    using RowSink = std::function<void(const UsageRow&)>;
    virtual bool Finish(const ReportNames& names, const RowSink& rows, std::string& error) = 0;
    // After Finish: all sessions together.
    virtual Figures Total() const = 0;
};

// How the sessions fall into groups: the group of each part (grouped by day or month, a session
// that crosses midnight counts in each of its days with the part that lies in it), and the
// order of the rows.
class UsageGroups {
public:
    using Key = std::tuple<Seconds, Seconds, NameId, NameId, NameId>;  // day, month first

    UsageGroups(std::vector<GroupField> fields, TimeZone daysIn);

    bool Has(GroupField field) const { return (had & Bit(field)) != 0; }
    bool Splits() const { return Has(GroupField::Day) || Has(GroupField::Month); }
    // Grouped by day or month first: the rows of one day (or month) come together.
    bool TimeFirst() const;
    // The next midnight (or month) after at; at itself where the C library cannot work it out
    // (a time far out of its range), and then the part holds the rest.
    Seconds NextTurn(Seconds at) const;
    // The group of the part of a session that begins at partStart.
    Key KeyOf(const Session& session, Seconds partStart) const;
    // Where nothing can add to the group any more: past its day or month.
    Seconds End(const Key& key) const;
    static UsageRow RowOf(const Key& key, const Figures& figures);
    void Sort(std::vector<UsageRow>& rows, const ReportNames& names) const;

private:
    static unsigned Bit(GroupField field) { return 1U << static_cast<unsigned>(field); }

    std::vector<GroupField> groupBy;
    unsigned had = 0;  // a bit for each field grouped by, asked of every part
    TimeZone zone;
};

}  // namespace tarnweld::report
