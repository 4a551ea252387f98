#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "ShellHarness.h"

namespace tarnweld::testing {
namespace {

std::vector<fakes::FakeProcess> Workers(std::uint32_t firstPid, std::uint32_t count) {
    std::vector<fakes::FakeProcess> workers;
    for (std::uint32_t pid = firstPid; pid < firstPid + count; ++pid) {
        workers.push_back({"worker", pid});
    }
    return workers;
}

// 6,000 instances start, then all of them stop while 6,000 others start: 18,000 lines in all.
// The log keeps the newest 10,000 whole lines, in order, and shows the last one.
TEST(LogAtItsBound, KeepsTheNewestWholeLinesWithTheLastInView) {
    ShellHarness harness;

    harness.Run({"tarnweld", "2000", "worker"}, [&](ui::MemoryDialogWindow& window) {
        harness.processes.processes = Workers(1, 6'000);
        harness.RefreshAt(window, 10'000);
        harness.processes.processes = Workers(6'001, 6'000);
        harness.RefreshAt(window, 12'000);

        const Lines log = ShellHarness::LogOf(window);
        ASSERT_EQ(log.size(), kLogLineLimit);
        // Written: 6,000 starts, the start of 6001, the stops of 1 to 6,000, the starts of
        // 6002 to 12,000. The 8,001st line is the stop of 2,000.
        EXPECT_EQ(log.front(), StopLine("worker", 2'000, "00:00:00"));
        EXPECT_EQ(log[4'000], StopLine("worker", 6'000, "00:00:00"));
        EXPECT_EQ(log[4'001], StartLine("worker", 6'002, "00:00:00"));
        EXPECT_EQ(log.back(), StartLine("worker", 12'000, "00:00:00"));
        EXPECT_EQ(window.TopLine(kIdLogPane) + window.VisibleLines(kIdLogPane),
                  static_cast<int>(kLogLineLimit));

        harness.processes.processes = Workers(6'001, 5'999);
        harness.RefreshAt(window, 14'000);
        const Lines after = ShellHarness::LogOf(window);
        ASSERT_EQ(after.size(), kLogLineLimit);
        EXPECT_EQ(after.back(), StopLine("worker", 12'000, "00:00:00"));
        EXPECT_EQ(window.TopLine(kIdLogPane) + window.VisibleLines(kIdLogPane),
                  static_cast<int>(kLogLineLimit));
    });
}

}  // namespace
}  // namespace tarnweld::testing
