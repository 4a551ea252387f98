/*
 * Runs 20,000 random steps on the flat map and on a standard ordered map side by side, and expects
 * them to agree. A step looks a key up, adds to its value, or now and then erases all keys of one
 * parity. A separate list of live keys then checks the final visit. The fixed seed makes a failing
 * run repeatable.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <random>
#include <utility>
#include <vector>

#include "report/FlatMap.h"

namespace tarnweld::report {
namespace {

// Few hashes for many keys: long runs of taken slots, where probing and re-indexing go wrong.
struct CrowdedHash {
    // Keys 3 and 10 get the same hash, as do all keys equal modulo 7. The 600 possible keys share
    // seven hashes, about 86 keys to each.
    std::size_t operator()(std::uint32_t key) const { return (key % 7) * 0x9E3779B97F4A7C15ULL; }
};

TEST(FlatMap, AgreesWithAnOrderedMapThroughGrowthAndErasing) {
    FlatMap<std::uint32_t, std::uint64_t, CrowdedHash> map;
    std::map<std::uint32_t, std::uint64_t> expected;
    std::vector<std::uint32_t> keys;
    std::minstd_rand random(7);
    for (std::uint64_t step = 0; step < 20'000; ++step) {
        const auto key = static_cast<std::uint32_t>(random() % 600);
        if (step % 997 == 0) {
            const auto parity = static_cast<std::uint32_t>(random() % 2);
            map.EraseIf([&](std::uint32_t k, std::uint64_t) { return k % 2 == parity; });
            std::erase_if(expected, [&](const auto& item) { return item.first % 2 == parity; });
            std::erase_if(keys, [&](std::uint32_t k) { return k % 2 == parity; });
        } else if (random() % 3 == 0) {
            const std::uint64_t* const found = map.Find(key);
            const auto wanted = expected.find(key);
            ASSERT_EQ(found != nullptr, wanted != expected.end()) << key;
            if (found != nullptr) {
                EXPECT_EQ(*found, wanted->second);
            }
        } else {
            const auto [value, made] = map.Emplace(key);
            ASSERT_EQ(made, !expected.contains(key)) << key;
            if (made) {
                // A new key must start at zero, even where an erased key's value was held before.
                EXPECT_EQ(*value, 0U);
                keys.push_back(key);
            }
            *value += step;
            expected[key] += step;
        }
    }
    ASSERT_EQ(map.Size(), expected.size());
    std::vector<std::uint32_t> visited;
    map.ForEach([&](std::uint32_t key, std::uint64_t& value) {
        visited.push_back(key);
        EXPECT_EQ(value, expected[key]);
    });
    // The visiting order is not part of the comparison, so both lists are sorted. Equal lists then
    // mean that each live key was visited exactly once.
    std::sort(visited.begin(), visited.end());
    std::sort(keys.begin(), keys.end());
    EXPECT_EQ(visited, keys);
    map.Clear();
    EXPECT_EQ(map.Size(), 0U);
    EXPECT_EQ(map.Find(keys.front()), nullptr);
}

}  // namespace
}  // namespace tarnweld::report
