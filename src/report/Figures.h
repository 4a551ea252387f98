#pragma once

#include <cstdint>
#include <optional>

#include "report/HolderTable.h"
#include "report/NameTable.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

// The most of something at one moment, and the first moment it was reached.
struct Peak {
    std::uint64_t count = 0;
    Seconds at = 0;

    bool operator==(const Peak&) const = default;
};

// Who holds a session, for the peak of users: its user, or where its owner is unknown, one user
// of its computer.
std::uint64_t UserKey(NameId computer, NameId user);
// Where its time in use counts: its computer, and its user where the report is by user.
std::uint64_t PlaceKey(NameId computer, NameId user, bool byUser);

// What a report says of a group of sessions (or of the parts of them that fall in its day).
struct Figures {
    std::uint64_t sessions = 0;
    std::uint64_t open = 0;
    Seconds runTime = 0;
    Seconds longest = 0;
    std::optional<Seconds> firstStart;
    std::optional<Seconds> lastStop;  // of the sessions that are not open
    Peak instances;
    // For each computer (and user, where grouped by user) the time during which at least one
    // of the sessions ran there, summed.
    Seconds inUse = 0;
    Peak computers;  // distinct computers running it at one moment
    Peak users;      // distinct users; an unknown owner is one user per computer

    bool operator==(const Figures&) const = default;
};

// Sums up sessions as they come, and works out the peaks and the time in use from the moments
// they begin and end, swept in time order: it keeps only what runs, not the sessions.
class FiguresAccumulator {
public:
    explicit FiguresAccumulator(bool usersApart) : byUser(usersApart) {}

    // A session, in any order.
    void Count(Seconds start, Seconds end, bool open);
    // The sweep: every moment in time order, and at one moment every begin before any end (a
    // session runs from the refresh that first sees it to the one that last sees it, so two
    // of which one ends in the second the other starts both ran in that second).
    void Begin(Seconds at, NameId computer, NameId user);
    void End(Seconds at, NameId computer, NameId user);

    // Complete once every session that began has ended.
    const Figures& Result() const { return figures; }

private:
    // One more session of a holder, and the peak of distinct holders it may reach.
    static void Hold(HolderTable& holders, std::uint64_t key, Seconds at, Peak& peak);

    bool byUser;
    Figures figures;
    std::uint64_t running = 0;
    // Each computer's sessions running and since when one has: not by user, that is also the
    // time the computer is in use.
    HolderTable computers;
    HolderTable users;
    // By user, each computer and user's sessions running and since when.
    HolderTable places;
};

}  // namespace tarnweld::report
