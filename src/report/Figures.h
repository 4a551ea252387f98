#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "report/TimeZone.h"

namespace tarnweld::report {

// What a report says of a group of sessions (or of the parts of them that fall in its day).
struct Figures {
    std::uint64_t sessions = 0;
    std::uint64_t open = 0;
    Seconds runTime = 0;
    Seconds longest = 0;
    std::optional<Seconds> firstStart;
    std::optional<Seconds> lastStop;  // of the sessions that are not open
    std::uint64_t peak = 0;
    Seconds peakAt = 0;  // the first moment the peak was reached
};

// Sums up sessions as they come; the peak needs the spans themselves, 16 bytes a session.
class FiguresAccumulator {
public:
    void Add(Seconds start, Seconds end, bool open);
    // The figures with the peak worked out; sorts the spans kept.
    Figures Result();

private:
    Figures figures;
    std::vector<std::pair<Seconds, Seconds>> spans;
};

}  // namespace tarnweld::report
