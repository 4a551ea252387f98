/*
 * Sorts usage into groups by any mix of day, month, computer, program and user. KeyOf gives the
 * group of a part of a session, NextTurn and End tell where days or months change, and RowOf and
 * Sort turn the groups into ordered rows. The order of groupBy decides the sorting, while had only
 * records which fields take part.
 */
#include "report/UsageFigures.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarnweld::report {

UsageGroups::UsageGroups(std::vector<GroupField> fields, TimeZone daysIn)
    : groupBy(std::move(fields)), zone(daysIn) {
    // Reads groupBy, as fields has been moved from.
    for (const GroupField field : groupBy) {
        had |= Bit(field);
    }
}

bool UsageGroups::TimeFirst() const {
    return !groupBy.empty() &&
           (groupBy.front() == GroupField::Day || groupBy.front() == GroupField::Month);
}

// Day goes before Month because the start of a month is also the start of a day. The result is
// never before at, but may equal it.
Seconds UsageGroups::NextTurn(Seconds at) const {
    const Seconds next = Has(GroupField::Day) ? zone.NextDayStart(at) : zone.NextMonthStart(at);
    return std::max(next, at);
}

// Fields that are not grouped by are 0 in every key, so sessions that differ only there share a
// group. The day and month come from partStart, so a session over midnight can count in two days.
UsageGroups::Key UsageGroups::KeyOf(const Session& session, Seconds partStart) const {
    return {Has(GroupField::Day) ? zone.DayStart(partStart) : 0,
            Has(GroupField::Month) ? zone.MonthStart(partStart) : 0,
            Has(GroupField::Computer) ? session.computer : 0,
            Has(GroupField::Program) ? session.program : 0,
            Has(GroupField::User) ? session.user : 0};
}

// Needs Day or Month among the fields, since otherwise the key holds no start. If the computed end
// is not after the start, the group counts as never ending.
Seconds UsageGroups::End(const Key& key) const {
    const auto& [day, month, computer, program, user] = key;
    const Seconds start = Has(GroupField::Day) ? day : month;
    const Seconds end = Has(GroupField::Day) ? zone.NextDayStart(day) : zone.NextMonthStart(month);
    return end > start ? end : std::numeric_limits<Seconds>::max();
}

UsageRow UsageGroups::RowOf(const Key& key, const Figures& figures) {
    // The key has the times first and the row has them last, so the values must be reordered here.
    const auto& [day, month, computer, program, user] = key;
    return {computer, program, user, day, month, figures};
}

void UsageGroups::Sort(std::vector<UsageRow>& rows, const ReportNames& names) const {
    // An unknown owner sorts after every name.
    const auto userBefore = [&](NameId a, NameId b) {
        // With both owners unknown neither comes first, as std::sort requires of equal elements.
        if (a == kNoName || b == kNoName) {
            return b == kNoName && a != kNoName;
        }
        return names.users.Name(a) < names.users.Name(b);
    };
    const auto before = [&](const UsageRow& a, const UsageRow& b) {
        // The first field that differs decides. Each break leaves only the switch, so equal values
        // pass on to the next field.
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
                        // Ids are compared above only for equality; the order comes from the
                        // names, as ids need not follow the alphabet.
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
}

}  // namespace tarnweld::report
