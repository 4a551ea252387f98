/*
 * Sums up sessions in two ways that share one set of figures: Count takes whole sessions in any
 * order for totals and extremes, while Begin and End sweep their moments in time order for peaks
 * and time in use. A peak is tested only at a begin, since nothing else can raise it.
 */
#include "report/Figures.h"

#include <algorithm>

#include "report/Entry.h"

namespace tarnweld::report {
std::uint64_t UserKey(NameId computer, NameId user) {
    // Bit 32 keeps computer ids apart from user ids: an unknown user on computer 7 gets
    // 4294967303.
    return user == kNoName ? (std::uint64_t{1} << 32) | computer : user;
}

std::uint64_t PlaceKey(NameId computer, NameId user, bool byUser) {
    return (std::uint64_t{computer} << 32) | (byUser ? user : NameId{0});
}

void FiguresAccumulator::Hold(HolderTable& holders, std::uint64_t key, Seconds at, Peak& peak) {
    HolderTable::Held& held = holders.Raise(key);
    if (held.running == 1) {
        held.since = at;
        if (holders.Size() > peak.count) {
            peak = {holders.Size(), at};
        }
    }
}

void FiguresAccumulator::Count(Seconds start, Seconds end, bool open) {
    ++figures.sessions;
    figures.open += open ? 1 : 0;
    figures.runTime += end - start;
    figures.longest = std::max(figures.longest, end - start);
    figures.firstStart = std::min(figures.firstStart.value_or(start), start);
    if (!open) {
        figures.lastStop = std::max(figures.lastStop.value_or(end), end);
    }
}

void FiguresAccumulator::Begin(Seconds at, NameId computer, NameId user) {
    if (++running > figures.instances.count) {
        figures.instances = {running, at};
    }
    Hold(computers, computer, at, figures.computers);
    Hold(users, UserKey(computer, user), at, figures.users);
    // Sessions of one place that overlap or touch count the time they share once.
    if (byUser) {
        HolderTable::Held& place = places.Raise(PlaceKey(computer, user, byUser));
        if (place.running == 1) {
            place.since = at;
        }
    }
}

void FiguresAccumulator::End(Seconds at, NameId computer, NameId user) {
    --running;
    const auto computerGone = computers.Lower(computer);
    users.Lower(UserKey(computer, user));
    // When not by user, the computers table already tells when a place empties. Sessions 10 to 20
    // and 15 to 30 on one computer add 30 - 10 = 20, though their run times sum to 25.
    const auto placeGone = byUser ? places.Lower(PlaceKey(computer, user, byUser)) : computerGone;
    if (placeGone) {
        figures.inUse += at - placeGone->since;
    }
}

}  // namespace tarnweld::report
