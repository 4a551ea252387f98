#pragma once

#include <cstdint>

#include "report/Entry.h"
#include "report/NameTable.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

// How a session's end was found.
enum class SessionEnd {
    Stop,       // a monitor saw the instance go
    Unwatched,  // the monitors watching it ended while it ran
    Unknown,    // its monitors vanished without a word: the last moment they were heard of
    Open,       // a monitor still watches it: it counts up to the window's end
};

// Which of the builder's sessions a report is told of.
using SessionId = std::uint64_t;

// One instance of a program (a process: computer, boot, pid and its own start) from its first
// sighting to its end, as far as it lies in the window.
struct Session {
    NameId computer = 0;
    NameId program = 0;
    NameId user = kNoName;
    std::uint32_t pid = 0;
    Seconds start = 0;
    Seconds end = 0;
    SessionEnd ending = SessionEnd::Stop;

    bool IsOpen() const { return ending == SessionEnd::Open; }
    bool operator==(const Session&) const = default;
};

// The span of time a report covers: sessions are cut to it. Now is when the report runs: an
// open session counts up to the window's end or now, whichever is earlier.
struct Window {
    Seconds since = 0;
    Seconds until = 0;
    Seconds now = 0;
};

}  // namespace tarnweld::report
