#include "report/UsageTable.h"

#include <algorithm>
#include <utility>

namespace tarnweld::report {

UsageTable::UsageTable(std::vector<GroupField> fields, TimeZone daysIn)
    : groupBy(std::move(fields)), zone(daysIn) {}

bool UsageTable::Has(GroupField field) const {
    return std::find(groupBy.begin(), groupBy.end(), field) != groupBy.end();
}

void UsageTable::Add(const Session& session) {
    total.Add(session.start, session.end, session.open);
    if (!Has(GroupField::Day)) {
        AddPart(session, 0, session.start, session.end, session.open);
        return;
    }
    Seconds start = session.start;
    for (;;) {
        const Seconds day = zone.DayStart(start);
        const Seconds nextDay = zone.NextDayStart(start);
        // A local day the C library cannot work out (a time far out of its range) holds the rest.
        if (session.end <= nextDay || nextDay <= start) {
            AddPart(session, day, start, session.end, session.open);
            return;
        }
        AddPart(session, day, start, nextDay, false);
        start = nextDay;
    }
}

void UsageTable::AddPart(const Session& session, Seconds day, Seconds start, Seconds end,
                         bool open) {
    const Key key{Has(GroupField::Computer) ? session.computer : 0,
                  Has(GroupField::Program) ? session.program : 0, day};
    groups[key].Add(start, end, open);
}

std::vector<UsageRow> UsageTable::Rows(const NameTable& computers, const NameTable& programs) {
    std::vector<UsageRow> rows;
    rows.reserve(groups.size());
    for (auto& [key, accumulator] : groups) {
        rows.push_back(
            {std::get<0>(key), std::get<1>(key), std::get<2>(key), accumulator.Result()});
    }
    const auto before = [&](const UsageRow& a, const UsageRow& b) {
        for (const GroupField field : groupBy) {
            if (field == GroupField::Day && a.day != b.day) {
                return a.day < b.day;
            }
            if (field == GroupField::Computer && a.computer != b.computer) {
                return computers.Name(a.computer) < computers.Name(b.computer);
            }
            if (field == GroupField::Program && a.program != b.program) {
                return programs.Name(a.program) < programs.Name(b.program);
            }
        }
        return false;
    };
    std::sort(rows.begin(), rows.end(), before);
    return rows;
}

}  // namespace tarnweld::report
