#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <vector>

#include "report/TimeZone.h"

namespace tarnweld::report {

// The holders (computers, users, places) of the sessions a sweep has running, each with how
// many of them it holds and since when it has held one. Open addressing in one array, so that a
// holder's first session and its last cost no allocation; emptied, a large array is given back.
class HolderTable {
public:
    struct Held {
        std::uint64_t key = 0;
        std::uint32_t running = 0;  // none: the cell is free
        Seconds since = 0;
    };

    // One more session of key: its entry, new with running 1 (and since unset) where it held
    // none.
    Held& Raise(std::uint64_t key);
    // One fewer of a key that holds one: its entry, removed, where that was its last.
    std::optional<Held> Lower(std::uint64_t key);
    std::size_t Size() const { return count; }

private:
    std::size_t Home(std::uint64_t key) const;
    std::size_t Find(std::uint64_t key) const;
    void Grow();
    void Remove(std::size_t at);

    std::vector<Held> cells;  // a power of two of them, or none
    std::size_t count = 0;
};

}  // namespace tarnweld::report
