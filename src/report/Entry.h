#pragma once

#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "report/NameTable.h"
#include "report/TimeZone.h"

namespace tarnweld::report {

// What happened, as the monitor names it in each of its entries.
enum class EntryKind { Start, Stop, Watch, Checkpoint, Unwatched, End };

// A monitor's run or a boot: 128 bits; all zero where an entry did not say.
using Id128 = std::array<std::uint8_t, 16>;

// A name that an entry left out (an owner the monitor could not read).
inline constexpr NameId kNoName = std::numeric_limits<NameId>::max();

// Where an entry came from, as its store keeps it: a copy of the entry (a file read twice, an
// entry an upload sends again) has the same origin.
struct EntryOrigin {
    Id128 bootId{};
    std::uint64_t monotonic = 0;
    std::uint64_t realtime = 0;

    bool operator==(const EntryOrigin&) const = default;
};

// One entry that a monitor wrote, whatever store it was read from, with its fields checked.
// Names are interned in the report's tables (ReportNames).
struct Entry {
    EntryKind kind = EntryKind::Start;
    NameId computer = 0;
    Id128 monitor{};   // the monitor's run; zero for entries of monitors that wrote none
    Id128 boot{};      // the computer's boot
    Seconds time = 0;  // when the event happened, not when the store took it in

    // Start, stop and unwatched: the instance.
    NameId program = 0;
    std::uint32_t pid = 0;
    std::optional<std::int64_t>
        processStart;              // microseconds since 1970 UTC, as the system keeps it
    std::uint64_t runSeconds = 0;  // stop and unwatched: first to last sighting
    // The owner, where the monitor could read it (on starts; later monitors on stops too).
    NameId user = kNoName;                 // Linux's user name, Windows' DOMAIN\user
    std::optional<std::uint32_t> uid;      // Linux
    std::optional<std::uint32_t> session;  // Windows

    // Watch: the names as the monitor was given them (in the program table), its interval and
    // its version.
    std::vector<NameId> watched;
    std::uint32_t intervalMs = 0;
    std::string version;

    EntryOrigin origin;
};

// Every distinct name the entries hold, interned once.
struct ReportNames {
    NameTable computers;
    NameTable programs;  // programs of instances and watched names
    NameTable users;
};

}  // namespace tarnweld::report
