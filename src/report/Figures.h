#pragma once

#include <cstdint>
#include <optional>
#include <vector>

#include "report/NameTable.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

// The most of something at one moment, and the first moment it was reached.
struct Peak {
    std::uint64_t count = 0;
    Seconds at = 0;
};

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
};

// Sums up sessions as they come; the peaks and the time in use need the spans themselves,
// 24 bytes a session, and are worked out in time order.
class FiguresAccumulator {
public:
    explicit FiguresAccumulator(bool usersApart) : byUser(usersApart) {}

    void Add(Seconds start, Seconds end, bool open, NameId computer, NameId user);
    // The figures with the peaks and the time in use worked out; sorts the spans kept.
    Figures Result();

private:
    struct Span {
        Seconds start;
        Seconds end;
        NameId computer;
        NameId user;
    };
    void AddInUse();
    void AddPeaks();

    bool byUser;
    Figures figures;
    std::vector<Span> spans;
};

}  // namespace tarnweld::report
