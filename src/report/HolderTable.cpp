#include "report/HolderTable.h"

#include <algorithm>

namespace tarnweld::report {
namespace {

// Kept when emptied: a group that runs now and then does not allocate each time.
constexpr std::size_t kKeptCells = 64;

}  // namespace

// Keys are dense ids, some shifted into the upper half: mixed, so that either half spreads.
std::size_t HolderTable::Home(std::uint64_t key) const {
    std::uint64_t mixed = key * 0x9E3779B97F4A7C15U;
    mixed ^= mixed >> 32;
    return static_cast<std::size_t>(mixed) & (cells.size() - 1);
}

// The cell that holds key, or the free one where it goes.
std::size_t HolderTable::Find(std::uint64_t key) const {
    std::size_t at = Home(key);
    while (cells[at].running != 0 && cells[at].key != key) {
        at = (at + 1) & (cells.size() - 1);
    }
    return at;
}

HolderTable::Held& HolderTable::Raise(std::uint64_t key) {
    if ((count + 1) * 4 > cells.size() * 3) {
        Grow();
    }
    Held& cell = cells[Find(key)];
    if (cell.running == 0) {
        cell = {key, 0, 0};
        ++count;
    }
    ++cell.running;
    return cell;
}

std::optional<HolderTable::Held> HolderTable::Lower(std::uint64_t key) {
    const std::size_t at = Find(key);
    if (--cells[at].running != 0) {
        return std::nullopt;
    }
    const Held gone = cells[at];
    Remove(at);
    if (--count == 0 && cells.size() > kKeptCells) {
        cells = {};
    }
    return gone;
}

void HolderTable::Grow() {
    std::vector<Held> old(std::max<std::size_t>(8, cells.size() * 2));
    old.swap(cells);
    for (const Held& held : old) {
        if (held.running != 0) {
            cells[Find(held.key)] = held;
        }
    }
}

// Frees a cell, moving back each later one of its run that may not be found past the gap.
void HolderTable::Remove(std::size_t at) {
    const std::size_t mask = cells.size() - 1;
    for (std::size_t next = (at + 1) & mask; cells[next].running != 0; next = (next + 1) & mask) {
        const std::size_t home = Home(cells[next].key);
        if (((next - home) & mask) >= ((next - at) & mask)) {
            cells[at] = cells[next];
            at = next;
        }
    }
    cells[at].running = 0;
}

}  // namespace tarnweld::report
