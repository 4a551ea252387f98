#pragma once

#include <array>
#include <cstdint>

#include "report/NameTable.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

// One instance of a program on a computer, from its start to its stop, as far as it lies in
// the window. Open: no stop was read, so it counts up to the window's end.
struct Session {
    NameId computer = 0;
    NameId program = 0;
    std::uint32_t pid = 0;
    Seconds start = 0;
    Seconds end = 0;
    bool open = false;
};

// Where an entry came from: the boot and the monotonic clock of the computer that wrote it,
// which a copy of the entry (a file read twice, an entry sent again) keeps.
struct EntryOrigin {
    std::array<std::uint8_t, 16> bootId{};
    std::uint64_t monotonic = 0;
    std::uint64_t realtime = 0;

    bool operator==(const EntryOrigin&) const = default;
};

// A start or a stop whose fields could be used.
struct Event {
    bool isStart = true;
    NameId computer = 0;
    NameId program = 0;
    std::uint32_t pid = 0;
    Seconds time = 0;
    Seconds runSeconds = 0;
    EntryOrigin origin;
};

// The span of time a report covers: sessions are cut to it.
struct Window {
    Seconds since = 0;
    Seconds until = 0;
};

}  // namespace tarnweld::report
