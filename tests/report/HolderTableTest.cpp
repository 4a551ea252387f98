#include <gtest/gtest.h>

#include <cstdint>
#include <map>
#include <random>
#include <vector>

#include "report/HolderTable.h"

namespace tarnweld::report {
namespace {

// Holders raised and lowered at random, as keys of the sweep are made (dense ids, some in the
// upper half), against a plain map: every removal moves later cells back, and every count and
// first moment must survive it and each growth and emptying.
TEST(HolderTable, KeepsEachHoldersCountAndSinceThroughRemovalsAndGrowth) {
    std::mt19937 random(3);
    for (const std::uint64_t spread : {std::uint64_t{1}, std::uint64_t{1} << 32}) {
        HolderTable table;
        std::map<std::uint64_t, HolderTable::Held> expected;
        const auto keyOf = [&](int most) {
            const auto id = std::uniform_int_distribution<std::uint64_t>(
                0, static_cast<std::uint64_t>(most))(random);
            return id * spread + (id % 3 == 0 ? std::uint64_t{1} << 32 : 0);
        };
        for (int round = 0; round < 40; ++round) {
            const int most = round % 2 == 0 ? 5 : 300;
            // Fill, then drain to empty every other round.
            for (int step = 0; step < 4000; ++step) {
                const bool raise = expected.empty() ||
                                   std::bernoulli_distribution(round % 4 < 2 ? 0.6 : 0.3)(random);
                if (raise) {
                    const std::uint64_t key = keyOf(most);
                    HolderTable::Held& held = table.Raise(key);
                    if (held.running == 1) {
                        held.since = step;
                    }
                    HolderTable::Held& wanted = expected[key];
                    if (wanted.running++ == 0) {
                        wanted = {key, 1, step};
                    }
                    EXPECT_EQ(held.running, wanted.running);
                } else {
                    auto some = expected.begin();
                    std::advance(some, std::uniform_int_distribution<std::size_t>(
                                           0, expected.size() - 1)(random));
                    const auto gone = table.Lower(some->first);
                    if (--some->second.running == 0) {
                        ASSERT_TRUE(gone);
                        EXPECT_EQ(gone->key, some->first);
                        EXPECT_EQ(gone->since, some->second.since);
                        expected.erase(some);
                    } else {
                        EXPECT_FALSE(gone);
                    }
                }
                ASSERT_EQ(table.Size(), expected.size());
            }
        }
    }
}

}  // namespace
}  // namespace tarnweld::report
