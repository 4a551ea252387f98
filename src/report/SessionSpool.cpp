/*
 * Keeps what a builder tells its sink as fixed-size records in a spool, and later replays several
 * such stretches into one sink. SessionSpoolWriter turns each call into one Record,
 * SessionSpoolCursor reads them back up to the next Settled, and TellSettled takes the cursors in
 * turn, the one settled least going first. A failure does not stop the caller: it stays in a flag,
 * to be asked for with Good after writing and Failed after reading.
 */
#include "report/SessionSpool.h"

#include <algorithm>
#include <cstring>
#include <functional>
#include <limits>
#include <queue>
#include <type_traits>
#include <utility>

namespace tarnweld::report {
namespace {

// The sink sweeps what waits each time it is settled: it is settled again only once every
// builder has gone a quarter of an hour further, not at each builder's small step.
constexpr Seconds kSettleStep = 15 * 60;

enum class Told : std::uint8_t { Begun, Foreseen, Ended, Settled };

// One thing told, as it lies in the spool.
struct Record {
    std::uint8_t told = 0;
    std::uint8_t holds = 0;  // a session
    std::uint8_t ending = 0;
    std::uint8_t padding = 0;  // so that no byte of a record is left unset
    std::uint32_t pid = 0;
    NameId computer = 0;
    NameId program = 0;
    NameId user = 0;
    std::uint32_t morePadding = 0;
    SessionId id = 0;
    Seconds start = 0;  // of Settled: its moment
    Seconds end = 0;
};
// Records go out as raw bytes, so a gap between fields would reach the spool unset. A change of
// fields that opens one fails to compile here.
static_assert(std::has_unique_object_representations_v<Record>);

Session SessionOf(const Record& record) {
    return {record.computer,
            record.program,
            record.user,
            record.pid,
            record.start,
            record.end,
            static_cast<SessionEnd>(record.ending)};
}

bool Write(EntrySpool& spool, Told told, SessionId id, const std::optional<Session>& session) {
    Record record;
    record.told = static_cast<std::uint8_t>(told);
    record.id = id;
    if (session) {
        // Without a session the fields below stay zero, and holds is what tells that from a real
        // session full of zeros.
        record.holds = 1;
        record.ending = static_cast<std::uint8_t>(session->ending);
        record.pid = session->pid;
        record.computer = session->computer;
        record.program = session->program;
        record.user = session->user;
        record.start = session->start;
        record.end = session->end;
    }
    return spool.Append(&record, sizeof record);
}

}  // namespace

void SessionSpoolWriter::Begun(SessionId id, const Session& begun) {
    // The write stands before the &&, so it is tried even after an earlier one failed, while good
    // stays false from then on.
    good = Write(spool, Told::Begun, id, begun) && good;
}

void SessionSpoolWriter::Foreseen(SessionId id, const std::optional<Session>& session) {
    good = Write(spool, Told::Foreseen, id, session) && good;
}

void SessionSpoolWriter::Ended(SessionId id, const std::optional<Session>& session) {
    good = Write(spool, Told::Ended, id, session) && good;
}

void SessionSpoolWriter::Settled(Seconds before) {
    Session moment;
    moment.start = before;
    good = Write(spool, Told::Settled, 0, moment) && good;
}

SessionSpoolCursor::SessionSpoolCursor(const EntrySpool& spool, off_t offset, off_t end,
                                       SessionId firstId)
    : stretch(spool, offset, end), idsFrom(firstId) {}

std::optional<Seconds> SessionSpoolCursor::TellNext(SessionSink& sink) {
    while (!damaged && stretch.Fill(sizeof(Record))) {
        Record record;
        std::memcpy(&record, stretch.Here(), sizeof record);
        stretch.Skip(sizeof record);
        // With idsFrom 1000, the builder's session 7 reaches the sink as 1007.
        const SessionId id = idsFrom + record.id;
        const auto session = record.holds != 0 ? std::optional(SessionOf(record)) : std::nullopt;
        switch (static_cast<Told>(record.told)) {
            case Told::Begun:
                if (session) {
                    sink.Begun(id, *session);
                    continue;
                }
                break;
            case Told::Foreseen:
                sink.Foreseen(id, session);
                continue;
            case Told::Ended:
                sink.Ended(id, session);
                continue;
            case Told::Settled:
                return record.start;
        }
        // Reached by a Begun that holds no session and by a told value outside the enum. The loop
        // ends, and later calls tell nothing more of this stretch.
        damaged = true;
    }
    return std::nullopt;
}

bool TellSettled(std::vector<SessionSpoolCursor>& builders, SessionSink& sink) {
    // Each builder by how far it has settled: none before the first Settled it told.
    constexpr Seconds kNone = std::numeric_limits<Seconds>::min();
    using Place = std::pair<Seconds, std::size_t>;
    std::priority_queue<Place, std::vector<Place>, std::greater<>> places;
    for (std::size_t b = 0; b < builders.size(); ++b) {
        places.push({kNone, b});
    }
    Seconds settled = kNone;
    while (!places.empty()) {
        const auto [had, b] = places.top();
        places.pop();
        // A builder with no further Settled is not put back, so it no longer holds back how far
        // the others settle the sink.
        if (const auto moment = builders[b].TellNext(sink)) {
            places.push({std::max(had, *moment), b});
        }
        const Seconds all = places.empty() ? kNone : places.top().first;
        // The first moment that all have reached is passed on at once, later ones only after 900
        // seconds: settled at 1000, the sink is not told of 1800 but is of 1900. Testing for kNone
        // first keeps it out of the subtraction.
        if (all > settled && (settled == kNone || all - settled >= kSettleStep)) {
            settled = all;
            sink.Settled(settled);
        }
    }
    return std::none_of(builders.begin(), builders.end(),
                        [](const SessionSpoolCursor& cursor) { return cursor.Failed(); });
}

}  // namespace tarnweld::report
