/*
 * Checks that AllProcessIds gathers the complete list from a call that reports only the bytes it
 * filled and so cannot say that ids were left out. A fake of that call counts its uses and can
 * fail at a chosen one.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <numeric>
#include <vector>

#include "platform/windows/ProcessIds.h"

namespace tarnweld::windows_platform {
namespace {

// A system with so many processes, which fills the buffer as EnumProcesses does: as many ids as
// fit, and the bytes it filled.
struct FakeSystem {
    std::vector<unsigned long> ids;
    int calls = 0;
    int failOnCall = 0;  // 0: never

    EnumerateIds Enumerate() {
        return [this](unsigned long* buffer, unsigned long bytes, unsigned long& filled) {
            if (++calls == failOnCall) {
                return false;
            }
            const std::size_t fit =
                std::min<std::size_t>(ids.size(), bytes / sizeof(unsigned long));
            std::memcpy(buffer, ids.data(), fit * sizeof(unsigned long));
            filled = static_cast<unsigned long>(fit * sizeof(unsigned long));
            return true;
        };
    }
};

std::vector<unsigned long> IdsOf(std::size_t count) {
    std::vector<unsigned long> ids(count);
    std::iota(ids.begin(), ids.end(), 4UL);
    for (unsigned long& id : ids) {
        id *= 4;
    }
    return ids;
}

TEST(ProcessIdsTest, EveryIdComesBackHoweverManyThereAre) {
    // The counts fit a buffer of 1024 ids that doubles while it comes back full: 1023 leave room,
    // 1024 fill it and need a second call to show that none are missing, 5000 go through 1024,
    // 2048 and 4096 to 8192.
    const struct {
        std::size_t processes;
        int calls;
    } cases[] = {{1, 1}, {1023, 1}, {1024, 2}, {1025, 2}, {2048, 3}, {5000, 4}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.processes);
        FakeSystem system{IdsOf(c.processes)};
        const auto ids = AllProcessIds(system.Enumerate());
        ASSERT_TRUE(ids.has_value());
        EXPECT_EQ(*ids, system.ids);
        EXPECT_EQ(system.calls, c.calls);
    }
}

TEST(ProcessIdsTest, AFailedCallGivesNothingEvenAfterAFullBuffer) {
    for (const int failing : {1, 2}) {
        SCOPED_TRACE(failing);
        // 1500 ids overfill the first buffer, so a second call takes place and can fail.
        FakeSystem system{IdsOf(1500), 0, failing};
        EXPECT_FALSE(AllProcessIds(system.Enumerate()).has_value());
    }
}

}  // namespace
}  // namespace tarnweld::windows_platform
