#include "report/Figures.h"

#include <algorithm>

#include "report/Entry.h"

namespace tarnweld::report {
std::uint64_t UserKey(NameId computer, NameId user) {
    return user == kNoName ? (std::uint64_t{1} << 32) | computer : user;
}

std::uint64_t PlaceKey(NameId computer, NameId user, bool byUser) {
    return (std::uint64_t{computer} << 32) | (byUser ? user : NameId{0});
}

void FiguresAccumulator::DistinctCount::Begin(std::uint64_t holder, Seconds at, Peak& peak) {
    if (running[holder]++ == 0 && running.size() > peak.count) {
        peak = {running.size(), at};
    }
}

void FiguresAccumulator::DistinctCount::End(std::uint64_t holder) {
    const auto found = running.find(holder);
    if (--found->second == 0) {
        running.erase(found);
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
    computers.Begin(computer, at, figures.computers);
    users.Begin(UserKey(computer, user), at, figures.users);
    // Sessions of one place that overlap or touch count the time they share once.
    InUse& place = inUse[PlaceKey(computer, user, byUser)];
    if (place.running++ == 0) {
        place.since = at;
    }
}

void FiguresAccumulator::End(Seconds at, NameId computer, NameId user) {
    --running;
    computers.End(computer);
    users.End(UserKey(computer, user));
    const auto place = inUse.find(PlaceKey(computer, user, byUser));
    if (--place->second.running == 0) {
        figures.inUse += at - place->second.since;
        inUse.erase(place);
    }
}

}  // namespace tarnweld::report
