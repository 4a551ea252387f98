#include "report/UsageTable.h"

#include <algorithm>
#include <limits>
#include <utility>

namespace tarnweld::report {

UsageTable::UsageTable(std::vector<GroupField> fields, TimeZone daysIn)
    : grouping(std::move(fields), daysIn),
      total(grouping.Has(GroupField::User)),
      settled(std::numeric_limits<Seconds>::min()) {}

std::size_t UsageTable::KeyHash::operator()(const Key& key) const {
    const auto& [day, month, computer, program, user] = key;
    const std::uint64_t hash = (static_cast<std::uint64_t>(day) * 0x9E3779B97F4A7C15U) ^
                               (static_cast<std::uint64_t>(month) * 0xC2B2AE3D27D4EB4FU) ^
                               (((std::uint64_t{program} << 32) | computer) * 0x165667B19E3779F9U) ^
                               (std::uint64_t{user} * 0xD6E8FEB86659FD93U);
    return static_cast<std::size_t>(hash ^ (hash >> 32));
}

FiguresAccumulator& UsageTable::GroupOf(const Session& session, Seconds partStart) {
    const Key key = grouping.KeyOf(session, partStart);
    FiguresAccumulator*& group = index[key];
    if (!group) {
        group = &groups.try_emplace(key, grouping.Has(GroupField::User)).first->second;
    }
    return *group;
}

UsageTable::Slot UsageTable::Track(const Session& session, bool ended) {
    Slot slot = static_cast<Slot>(slots.size());
    if (freeSlots.empty()) {
        slots.emplace_back();
    } else {
        slot = freeSlots.back();
        freeSlots.pop_back();
    }
    slots[slot] = {session, ended, session.start, false, false, nullptr};
    return slot;
}

void UsageTable::Begun(SessionId id, const Session& session) {
    if (behind) {
        return;
    }
    if (session.start < settled) {
        GiveUp();
        return;
    }
    const Slot slot = Track(session, false);
    begun.emplace(id, Pending{slot, false, std::nullopt});
    moments.push({session.start, slot, Step::Begin});
}

void UsageTable::Foreseen(SessionId id, const std::optional<Session>& session) {
    const auto found = behind ? begun.end() : begun.find(id);
    if (found == begun.end()) {
        return;
    }
    Pending& pending = found->second;
    pending.foreseen = true;
    pending.session = session;
    if (!Ends(pending.slot, session)) {
        GiveUp();
    }
}

// A begun session's end, where it may still be swept: its start, owner and place as begun.
bool UsageTable::Ends(Slot slot, const std::optional<Session>& session) {
    Running& running = slots[slot];
    const Session& said = running.session;
    if (!session || session->end < settled || session->start != said.start ||
        session->computer != said.computer || session->program != said.program ||
        session->user != said.user) {
        return false;
    }
    running.session = *session;
    running.ended = true;
    moments.push({session->end, slot, Step::End});
    return true;
}

void UsageTable::Ended(SessionId id, const std::optional<Session>& session) {
    if (session) {
        spool.Write(*session);
    }
    if (behind) {
        return;
    }
    const auto found = begun.find(id);
    if (found == begun.end()) {
        if (!session) {
            return;
        }
        if (session->start < settled) {
            GiveUp();
            return;
        }
        waiting.push_back(*session);
        return;
    }
    const Pending pending = found->second;
    begun.erase(found);
    // Its start, owner or place may only change while the sweep has not passed its start, and
    // a foreseen end not at all.
    if (pending.foreseen ? pending.session != session : !Ends(pending.slot, session)) {
        GiveUp();
    }
}

void UsageTable::Settled(Seconds before) {
    if (behind || before <= settled) {
        return;
    }
    settled = before;
    // Days passed become rows kept aside, not groups held, while the entries are read.
    const PeriodSink keep = [this](std::vector<UsageRow>& period) {
        for (const UsageRow& row : period) {
            passedRows.Write(row);
        }
    };
    Sweep(before, keep);
    Passed(before, keep);
}

// Every moment before the one given, in time order: sessions that wait begin as moments do.
// The rows of each day go to period as the sweep passes it.
void UsageTable::Sweep(Seconds before, const PeriodSink& period) {
    SortWaiting();
    for (;;) {
        const bool moment = !moments.empty() && moments.top().at < before;
        const bool start = nextWaiting < waiting.size() && waiting[nextWaiting].start < before;
        if (moment || start) {
            Passed(std::min(moment ? moments.top().at : before,
                            start ? waiting[nextWaiting].start : before),
                   period);
        }
        if (start && (!moment || waiting[nextWaiting].start <= moments.top().at)) {
            Start(waiting[nextWaiting++]);
        } else if (moment) {
            const Moment next = moments.top();
            moments.pop();
            Take(next);
        } else {
            break;
        }
    }
    // Those begun leave at once, so that the waiting are held no longer than in a heap.
    waiting.erase(waiting.begin(), waiting.begin() + static_cast<std::ptrdiff_t>(nextWaiting));
    nextWaiting = 0;
    sortedWaiting = waiting.size();
}

// The sessions that came since the sweep last ran, among those that wait.
void UsageTable::SortWaiting() {
    if (sortedWaiting == waiting.size()) {
        return;
    }
    const auto earlier = [](const Session& a, const Session& b) { return a.start < b.start; };
    const auto came = waiting.begin() + static_cast<std::ptrdiff_t>(sortedWaiting);
    std::sort(came, waiting.end(), earlier);
    std::inplace_merge(waiting.begin(), came, waiting.end(), earlier);
    sortedWaiting = waiting.size();
}

// A waiting session, its end known, begun.
void UsageTable::Start(const Session& session) {
    const Slot slot = Track(session, true);
    BeginPart(slots[slot], slot, session.start);
    total.Begin(session.start, session.computer, session.user);
    moments.push({session.end, slot, Step::End});
}

void UsageTable::BeginPart(Running& running, Slot slot, Seconds at) {
    running.partStart = at;
    running.group = &GroupOf(running.session, at);
    running.group->Begin(at, running.session.computer, running.session.user);
    if (!grouping.Splits()) {
        return;
    }
    // A session known to end by the turn has no part past it.
    const Seconds turn = grouping.NextTurn(at);
    running.turnAhead = turn != at && !(running.ended && running.session.end <= turn);
    if (running.turnAhead) {
        moments.push({turn, slot, Step::Turn});
    }
}

void UsageTable::Take(const Moment& moment) {
    Running& running = slots[moment.slot];
    const Session& session = running.session;
    switch (moment.step) {
        case Step::Begin:
            BeginPart(running, moment.slot, moment.at);
            total.Begin(moment.at, session.computer, session.user);
            return;
        case Step::Turn:
            running.turnAhead = false;
            if (running.gone) {
                freeSlots.push_back(moment.slot);
                return;
            }
            // Ending by then: its end closes the part.
            if (running.ended && session.end <= moment.at) {
                return;
            }
            running.group->Count(running.partStart, moment.at, false);
            running.group->End(moment.at, session.computer, session.user);
            BeginPart(running, moment.slot, moment.at);
            return;
        case Step::End:
            running.group->Count(running.partStart, session.end, session.IsOpen());
            running.group->End(moment.at, session.computer, session.user);
            total.Count(session.start, session.end, session.IsOpen());
            total.End(moment.at, session.computer, session.user);
            running.gone = true;
            if (!running.turnAhead) {
                freeSlots.push_back(moment.slot);
            }
            return;
    }
}

// The order was broken: what was swept is dropped, the sessions are read back at the end.
void UsageTable::GiveUp() {
    behind = true;
    waiting = {};
    nextWaiting = 0;
    sortedWaiting = 0;
    moments = {};
    slots = {};
    freeSlots = {};
    begun = {};
}

bool UsageTable::Finish(const ReportNames& names, const RowSink& rows, std::string& error) {
    if ((behind && !ReadBack(error)) || !HandOverKept(names, rows, error)) {
        return false;
    }
    const PeriodSink deliver = [&](std::vector<UsageRow>& period) { Deliver(period, names, rows); };
    Sweep(std::numeric_limits<Seconds>::max(), deliver);
    Passed(std::numeric_limits<Seconds>::max(), deliver);
    return true;
}

// Starts again from every session, all waiting to begin.
bool UsageTable::ReadBack(std::string& error) {
    groups.clear();
    index.clear();
    total = FiguresAccumulator(grouping.Has(GroupField::User));
    passedRows = {};
    behind = false;
    return spool.ReadBack([&](const Session& session) { waiting.push_back(session); }, error);
}

// The rows kept aside of the days swept before the end, a day's at a time.
bool UsageTable::HandOverKept(const ReportNames& names, const RowSink& rows, std::string& error) {
    std::vector<UsageRow> period;
    const bool read = passedRows.ReadBack(
        [&](const UsageRow& row) {
            if (!period.empty() &&
                (row.day != period.front().day || row.month != period.front().month)) {
                Deliver(period, names, rows);
                period.clear();
            }
            period.push_back(row);
        },
        error);
    Deliver(period, names, rows);
    passedRows = {};
    return read;
}

void UsageTable::Deliver(std::vector<UsageRow>& period, const ReportNames& names,
                         const RowSink& rows) {
    grouping.Sort(period, names);
    for (const UsageRow& row : period) {
        rows(row);
    }
}

// The rows of the groups the sweep has passed, once nothing before it (moments up to passed,
// not included) can add to them, a day (or month) at a time, their groups let go. Grouped by
// something else first, every row waits for the end.
void UsageTable::Passed(Seconds passed, const PeriodSink& period) {
    const bool byTimeFirst = grouping.TimeFirst();
    const bool atEnd = passed == std::numeric_limits<Seconds>::max();
    while (!groups.empty() &&
           (atEnd || (byTimeFirst && grouping.End(groups.begin()->first) < passed))) {
        // A day's (or month's) groups at once, or all of them at the end.
        const auto periodOf = [](const auto& group) {
            return std::pair(std::get<0>(group.first), std::get<1>(group.first));
        };
        auto last = groups.begin();
        while (last != groups.end() && (atEnd || periodOf(*last) == periodOf(*groups.begin()))) {
            ++last;
        }
        std::vector<UsageRow> finished;
        for (auto group = groups.begin(); group != last; ++group) {
            finished.push_back(UsageGroups::RowOf(group->first, group->second.Result()));
            index.erase(group->first);
        }
        groups.erase(groups.begin(), last);
        period(finished);
    }
}

}  // namespace tarnweld::report
