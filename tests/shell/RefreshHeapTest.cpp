// How many blocks a refresh takes from the heap, counted by this program's own operator new:
// a refresh that finds what the last one found must not take blocks in proportion to the
// processes or the tracked instances, which on a machine of thousands of processes costs more
// than reading them.
#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <new>
#include <string>
#include <vector>

#include "ShellHarness.h"

namespace {

std::size_t blocksTaken = 0;

}  // namespace

void* operator new(std::size_t size) {
    ++blocksTaken;
    if (void* const memory = std::malloc(size == 0 ? 1 : size)) {
        return memory;
    }
    throw std::bad_alloc();
}

void operator delete(void* memory) noexcept {
    std::free(memory);
}

void operator delete(void* memory, std::size_t) noexcept {
    std::free(memory);
}

namespace tarnweld::testing {
namespace {

// Blocks taken by the third refresh of a machine with this many processes, this many of them
// watched instances: the first refresh tracks them, the second finds them again as the third
// does.
std::size_t BlocksOfASteadyRefresh(int processes, int instances) {
    ShellHarness harness;
    for (int pid = 1; pid <= processes; ++pid) {
        harness.processes.processes.push_back(
            {pid <= instances ? "watched" : "other-" + std::to_string(pid % 7),
             static_cast<std::uint32_t>(pid)});
    }
    std::size_t taken = 0;
    harness.Run({"tarnweld", "2000", "watched", "absent"}, [&](ui::MemoryDialogWindow& window) {
        harness.RefreshAt(window, 10'000);
        harness.RefreshAt(window, 12'000);
        harness.workstation.tick = 14'000;
        const std::size_t before = blocksTaken;
        window.FireTimers();
        taken = blocksTaken - before;
        EXPECT_EQ(harness.NewLogLines(window), Lines{});
    });
    return taken;
}

TEST(SteadyRefresh, TakesNoMoreBlocksFromTheHeapForThousandsOfProcessesThanForAFew) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "under AddressSanitizer every block goes back to the heap";
#endif
    const std::size_t few = BlocksOfASteadyRefresh(30, 10);
    const std::size_t many = BlocksOfASteadyRefresh(3'000, 2'000);
    // The index of one refresh grows its few large blocks as it fills.
    EXPECT_LE(many, few + 16) << few << " for 30 processes, " << many << " for 3,000";
}

}  // namespace
}  // namespace tarnweld::testing
