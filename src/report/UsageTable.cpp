#include "report/UsageTable.h"

#include <algorithm>
#include <utility>

namespace tarnweld::report {

UsageTable::UsageTable(std::vector<GroupField> fields, TimeZone daysIn)
    : groupBy(std::move(fields)),
      zone(daysIn),
      total(std::find(groupBy.begin(), groupBy.end(), GroupField::User) != groupBy.end()) {}

bool UsageTable::Has(GroupField field) const {
    return std::find(groupBy.begin(), groupBy.end(), field) != groupBy.end();
}

void UsageTable::Add(const Session& session) {
    total.Add(session.start, session.end, session.IsOpen(), session.computer, session.user);
    const bool byDay = Has(GroupField::Day);
    if (!byDay && !Has(GroupField::Month)) {
        AddPart(session, session.start, session.end, session.IsOpen());
        return;
    }
    Seconds start = session.start;
    for (;;) {
        const Seconds next = byDay ? zone.NextDayStart(start) : zone.NextMonthStart(start);
        // A local day the C library cannot work out (a time far out of its range) holds the rest.
        if (session.end <= next || next <= start) {
            AddPart(session, start, session.end, session.IsOpen());
            return;
        }
        AddPart(session, start, next, false);
        start = next;
    }
}

void UsageTable::AddPart(const Session& session, Seconds start, Seconds end, bool open) {
    const Key key{Has(GroupField::Computer) ? session.computer : 0,
                  Has(GroupField::Program) ? session.program : 0,
                  Has(GroupField::User) ? session.user : 0,
                  Has(GroupField::Day) ? zone.DayStart(start) : 0,
                  Has(GroupField::Month) ? zone.MonthStart(start) : 0};
    groups.try_emplace(key, Has(GroupField::User))
        .first->second.Add(start, end, open, session.computer, session.user);
}

std::vector<UsageRow> UsageTable::Rows(const ReportNames& names) {
    std::vector<UsageRow> rows;
    rows.reserve(groups.size());
    for (auto& [key, accumulator] : groups) {
        const auto& [computer, program, user, day, month] = key;
        rows.push_back({computer, program, user, day, month, accumulator.Result()});
    }
    // An unknown owner sorts after every name.
    const auto userBefore = [&](NameId a, NameId b) {
        if (a == kNoName || b == kNoName) {
            return b == kNoName && a != kNoName;
        }
        return names.users.Name(a) < names.users.Name(b);
    };
    const auto before = [&](const UsageRow& a, const UsageRow& b) {
        for (const GroupField field : groupBy) {
            switch (field) {
                case GroupField::Day:
                    if (a.day != b.day) {
                        return a.day < b.day;
                    }
                    break;
                case GroupField::Month:
                    if (a.month != b.month) {
                        return a.month < b.month;
                    }
                    break;
                case GroupField::Computer:
                    if (a.computer != b.computer) {
                        return names.computers.Name(a.computer) < names.computers.Name(b.computer);
                    }
                    break;
                case GroupField::Program:
                    if (a.program != b.program) {
                        return names.programs.Name(a.program) < names.programs.Name(b.program);
                    }
                    break;
                case GroupField::User:
                    if (a.user != b.user) {
                        return userBefore(a.user, b.user);
                    }
                    break;
            }
        }
        return false;
    };
    std::sort(rows.begin(), rows.end(), before);
    return rows;
}

}  // namespace tarnweld::report
