#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <queue>
#include <string>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "report/Entry.h"
#include "report/Figures.h"
#include "report/NameTable.h"
#include "report/RecordSpool.h"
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
//
// Sessions come as the builder decides them, not in time order; they are swept in time order up
// to the moment the builder says nothing will begin or end before (Settled), and each part
// counts in its group where it ends. So the table keeps the sessions that run or wait for that
// moment, and the groups, not every session. A session that turns out to begin or end behind
// that moment (entries far out of order) makes the sweep start again at the end from the
// sessions kept aside on disk, holding them all, as exact as before. At the end the rows are
// handed out in order; grouped by day or month first, each day's as soon as the sweep has
// passed it, so that they need not all be held.
class UsageTable {
public:
    UsageTable(std::vector<GroupField> fields, TimeZone daysIn);

    // A session whose start and owner are settled and whose end is still to come.
    void Begun(SessionId id, const Session& begun);
    // A begun session as it will end, unless its Ended says otherwise.
    void Foreseen(SessionId id, const std::optional<Session>& session);
    // Each session once it has ended, begun or not; nullopt where a begun one turned out to be
    // no session of the report.
    void Ended(SessionId id, const std::optional<Session>& session);
    // No session will begin or end before this moment any more.
    void Settled(Seconds before);
    // After the last session: sweeps the rest, handing each row over in the order of the
    // grouping fields (names by their bytes, days by date). False, with the reason, where the
    // sweep had to start again and the sessions could not be read back.
    using RowSink = std::function<void(const UsageRow&)>;
    bool Finish(const ReportNames& names, const RowSink& rows, std::string& error);
    // After Finish.
    Figures Total() const { return total.Result(); }

private:
    using Key = std::tuple<Seconds, Seconds, NameId, NameId, NameId>;  // day, month first
    using Slot = std::uint32_t;
    // A session the sweep has begun: where its current part counts.
    struct Running {
        Session session;
        bool ended = false;
        Seconds partStart = 0;
        bool turnAhead = false;  // its next turn is among the moments, and holds the slot
        bool gone = false;       // swept to its end
        FiguresAccumulator* group = nullptr;
    };
    enum class Step : std::uint8_t { Begin, Turn, End };  // a turn: into the next day or month
    struct Moment {
        Seconds at;
        Slot slot;
        Step step;
        // At one moment begins and turns come before ends.
        bool operator>(const Moment& other) const;
    };
    struct LaterStart {
        bool operator()(const Session& a, const Session& b) const { return a.start > b.start; }
    };

    bool Has(GroupField field) const;
    bool Splits() const { return Has(GroupField::Day) || Has(GroupField::Month); }
    Seconds NextTurn(Seconds at) const;
    FiguresAccumulator& GroupOf(const Session& session, Seconds partStart);
    Slot Track(const Session& session, bool ended);
    void Sweep(Seconds before, const ReportNames* names, const RowSink* rows);
    void HandOver(Seconds passed, const ReportNames& names, const RowSink& rows);
    Seconds GroupEnd(const Key& key) const;
    void SortRows(std::vector<UsageRow>& rows, const ReportNames& names) const;
    void BeginPart(Running& running, Slot slot, Seconds at);
    void Take(const Moment& moment);
    bool Ends(Slot slot, const std::optional<Session>& session);
    void GiveUp();
    bool ReadBack(std::string& error);

    std::vector<GroupField> groupBy;
    TimeZone zone;
    std::map<Key, FiguresAccumulator> groups;
    FiguresAccumulator total;

    Seconds settled;
    bool behind = false;  // a session began or ended behind the sweep
    std::priority_queue<Session, std::vector<Session>, LaterStart> waiting;
    std::priority_queue<Moment, std::vector<Moment>, std::greater<>> moments;
    std::vector<Running> slots;
    std::vector<Slot> freeSlots;
    struct Pending {
        Slot slot;
        bool foreseen = false;
        std::optional<Session> session;  // as foreseen
    };
    std::unordered_map<SessionId, Pending> begun;
    RecordSpool<Session> spool;
};

}  // namespace tarnweld::report
