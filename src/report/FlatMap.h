#pragma once

#include <algorithm>
#include <bit>
#include <cstddef>
#include <cstdint>
#include <utility>
#include <vector>

namespace tarnweld::report {

// A hash map for the tens of thousands of keys a report looks up at every entry: the items in
// one array and an open-addressed index of small slots beside
// them, so that a lookup costs a cache miss or so rather than a chain of nodes. Pointers to
// values hold until the next Emplace or EraseIf.
template <typename Key, typename Value, typename Hash>
class FlatMap {
public:
    Value* Find(const Key& key) {
        const std::size_t at = SlotOf(key, HashOf(key));
        return slots[at].place == 0 ? nullptr : &items[slots[at].place - 1].second;
    }

    // The value of key, made by default where there was none, and whether it was made.
    std::pair<Value*, bool> Emplace(const Key& key) {
        const std::uint64_t hash = HashOf(key);
        std::size_t at = SlotOf(key, hash);
        if (slots[at].place != 0) {
            return {&items[slots[at].place - 1].second, false};
        }
        if ((items.size() + 1) * 2 > slots.size()) {
            Index(slots.size() * 2);
            at = SlotOf(key, hash);
        }
        items.emplace_back(key, Value{});
        slots[at] = {Tag(hash), static_cast<std::uint32_t>(items.size())};
        return {&items.back().second, true};
    }

    // Drops every item for which drop(key, value) holds, each hole filled from the end, so that
    // only as many items move as are dropped.
    template <typename Drop>
    void EraseIf(const Drop& drop) {
        std::size_t kept = items.size();
        for (std::size_t at = 0; at < kept;) {
            if (!drop(items[at].first, items[at].second)) {
                ++at;
            } else if (at != --kept) {
                items[at] = std::move(items[kept]);
            }
        }
        items.erase(items.begin() + static_cast<std::ptrdiff_t>(kept), items.end());
        Index(slots.size());
    }

    // Calls visit(key, value) for each item.
    template <typename Visit>
    void ForEach(const Visit& visit) {
        for (auto& [key, value] : items) {
            visit(key, value);
        }
    }

    std::size_t Size() const { return items.size(); }

    void Clear() {
        items.clear();
        Index(kFewestSlots);
    }

private:
    static constexpr std::size_t kFewestSlots = 64;

    struct Slot {
        std::uint32_t tag = 0;
        std::uint32_t place = 0;  // the item's place plus one; zero where the slot is free
    };

    static std::uint64_t HashOf(const Key& key) { return static_cast<std::uint64_t>(Hash{}(key)); }
    static std::uint32_t Tag(std::uint64_t hash) { return static_cast<std::uint32_t>(hash); }

    // The slot of key, or the free slot where it would go.
    std::size_t SlotOf(const Key& key, std::uint64_t hash) const {
        const std::size_t mask = slots.size() - 1;
        // The top bits of the hash spread, so that a 32-bit hash reaches every slot too.
        const auto first = static_cast<std::size_t>((hash * 0x9E3779B97F4A7C15ULL) >> shift);
        for (std::size_t at = first & mask;; at = (at + 1) & mask) {
            const Slot& slot = slots[at];
            if (slot.place == 0 || (slot.tag == Tag(hash) && items[slot.place - 1].first == key)) {
                return at;
            }
        }
    }

    void Index(std::size_t size) {
        slots.assign(std::max(size, kFewestSlots), Slot{});
        shift = 64 - static_cast<unsigned>(std::countr_zero(slots.size()));
        for (std::size_t place = 0; place < items.size(); ++place) {
            const std::uint64_t hash = HashOf(items[place].first);
            slots[SlotOf(items[place].first, hash)] = {Tag(hash),
                                                       static_cast<std::uint32_t>(place + 1)};
        }
    }

    std::vector<std::pair<Key, Value>> items;
    std::vector<Slot> slots = std::vector<Slot>(kFewestSlots);
    unsigned shift = 64 - 6;
};

}  // namespace tarnweld::report
