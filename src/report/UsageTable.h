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
#include "report/UsageFigures.h"

namespace tarnweld::report {

// The figures of each group and of all sessions together. Grouped by day or month, a session
// that crosses midnight counts in each of its days with the part that lies in it.
//
// Sessions come as the builder decides them, not in time order; they are swept in time order up
// to the moment the builder says nothing will begin or end before (Settled), and each part
// counts in its group where it ends. So the table keeps the sessions that run or wait for that
// moment, and the groups, not every session. A session that turns out to begin or end behind
// that moment (entries far out of order) makes the sweep start again at the end from the
// sessions kept aside on disk, holding them all, as exact as before. At the end the rows are
// handed out in order. Grouped by day or month first, the groups of each day (or month) the
// sweep has passed become rows kept aside on disk until then, so that neither the groups nor
// the rows of a long window are all held.
class UsageTable final : public UsageFigures {
public:
    UsageTable(std::vector<GroupField> fields, TimeZone daysIn);

    // A session whose start and owner are settled and whose end is still to come.
    void Begun(SessionId id, const Session& begun) override;
    // A begun session as it will end, unless its Ended says otherwise.
    void Foreseen(SessionId id, const std::optional<Session>& session) override;
    // Each session once it has ended, begun or not; nullopt where a begun one turned out to be
    // no session of the report.
    void Ended(SessionId id, const std::optional<Session>& session) override;
    // No session will begin or end before this moment any more.
    void Settled(Seconds before) override;
    // After the last session: sweeps the rest, handing each row over in the order of the
    // grouping fields (names by their bytes, days by date). False, with the reason, where the
    // sweep had to start again and the sessions could not be read back.
    bool Finish(const ReportNames& names, const RowSink& rows, std::string& error) override;
    // After Finish.
    Figures Total() const override { return total.Result(); }

private:
    using Key = UsageGroups::Key;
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
    };
    // At one moment begins and turns come before ends.
    struct Later {
        bool operator()(const Moment& a, const Moment& b) const {
            return a.at != b.at ? a.at > b.at : a.step == Step::End && b.step != Step::End;
        }
    };

    FiguresAccumulator& GroupOf(const Session& session, Seconds partStart);
    Slot Track(const Session& session, bool ended);
    // What becomes of the rows of each day (or month) the sweep has passed.
    using PeriodSink = std::function<void(std::vector<UsageRow>&)>;
    void Sweep(Seconds before, const PeriodSink& period);
    void SortWaiting();
    void Start(const Session& session);
    void Passed(Seconds passed, const PeriodSink& period);
    void Deliver(std::vector<UsageRow>& period, const ReportNames& names, const RowSink& rows);
    bool HandOverKept(const ReportNames& names, const RowSink& rows, std::string& error);
    void BeginPart(Running& running, Slot slot, Seconds at);
    void Take(const Moment& moment);
    bool Ends(Slot slot, const std::optional<Session>& session);
    void GiveUp();
    bool ReadBack(std::string& error);

    UsageGroups grouping;
    std::map<Key, FiguresAccumulator> groups;
    // Each of the groups, found without a walk down the tree for every part.
    struct KeyHash {
        std::size_t operator()(const Key& key) const;
    };
    std::unordered_map<Key, FiguresAccumulator*, KeyHash> index;
    FiguresAccumulator total;

    Seconds settled;
    bool behind = false;  // a session began or ended behind the sweep
    // Ended sessions the sweep has not begun, from the next on: by start up to the sorted, then
    // those that came since the sweep last ran. They come in large batches, sorted at once more
    // cheaply than heaped one by one.
    std::vector<Session> waiting;
    std::size_t nextWaiting = 0;
    std::size_t sortedWaiting = 0;
    std::priority_queue<Moment, std::vector<Moment>, Later> moments;
    std::vector<Running> slots;
    std::vector<Slot> freeSlots;
    struct Pending {
        Slot slot;
        bool foreseen = false;
        std::optional<Session> session;  // as foreseen
    };
    std::unordered_map<SessionId, Pending> begun;
    RecordSpool<Session> spool;
    RecordSpool<UsageRow> passedRows;  // of the days swept before the end, a day after another
};

}  // namespace tarnweld::report
