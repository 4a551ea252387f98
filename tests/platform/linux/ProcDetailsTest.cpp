#include "platform/linux/ProcDetails.h"

#include <gtest/gtest.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <fstream>
#include <optional>
#include <string>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

// A stat line whose name holds the characters that could mislead a count of fields.
std::string StatLine(const std::string& name, const std::string& startTime) {
    return "4242 (" + name + ") S 1 4242 4242 0 -1 4194560 100 0 0 0 1 2 0 0 20 0 1 0 " +
           startTime + " 8192000 200 18446744073709551615 1 1 0 0 0 0 0 0 0 0 0 0 17 3 0 0\n";
}

TEST(ProcDetails, TheStartIsField22CountedPastTheLastParenthesis) {
    const struct {
        std::string stat;
        std::optional<std::uint64_t> ticks;
    } cases[] = {
        {StatLine("sleep", "123456"), 123456},
        {StatLine("a) S 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20 (b", "77"), 77},
        {StatLine("two\nlines and  spaces", "0"), 0},
        {StatLine("x", "18446744073709551615"), 18446744073709551615ULL},
        {StatLine("x", "-1"), std::nullopt},
        {StatLine("x", "12a"), std::nullopt},
        {"4242 (cut) S 1 4242", std::nullopt},
        {"no parenthesis at all", std::nullopt},
        {"", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stat);
        EXPECT_EQ(ParseStartTicks(c.stat), c.ticks);
    }
}

TEST(ProcDetails, TheBootTimeIsTheBtimeLine) {
    EXPECT_EQ(ParseBootTime("cpu  1 2 3\nintr 5 6\nctxt 9\nbtime 1797701516\nprocesses 7\n"),
              1797701516U);
    EXPECT_EQ(ParseBootTime("btime 12"), 12U);
    EXPECT_EQ(ParseBootTime("cpu 1\nxbtime 12\n"), std::nullopt);
    EXPECT_EQ(ParseBootTime("btime \n"), std::nullopt);
}

// A proc root of the test's own: the process's start is the boot time plus its ticks, in
// microseconds; the owner is the owner of its folder, with that user's name.
TEST(ProcDetails, StartAndOwnerOfAProcessOfAProcRoot) {
    const TempDirectory proc;
    const long ticksPerSecond = sysconf(_SC_CLK_TCK);
    proc.Write("stat", "cpu  1 2 3\nbtime 1797700000\nprocesses 7\n");
    // 12.5 seconds after the boot, at the system's clock-tick rate.
    proc.Write("4242/stat", StatLine("vim", std::to_string(ticksPerSecond * 25 / 2)));
    proc.Write("4243/stat", "4243 (broken");
    ProcDetails details(proc.path().string());

    const platform::ProcessDetails vim = details.Details(4242);
    EXPECT_EQ(vim.startMicroseconds, 1'797'700'012'500'000U);
    EXPECT_EQ(vim.userId, getuid());
    const passwd* const me = getpwuid(getuid());
    ASSERT_NE(me, nullptr);
    EXPECT_EQ(vim.userName, std::string(me->pw_name));
    EXPECT_FALSE(vim.session);

    const platform::ProcessDetails broken = details.Details(4243);
    EXPECT_FALSE(broken.startMicroseconds);
    EXPECT_EQ(broken.userId, getuid()) << "the owner is read whatever the stat says";

    const platform::ProcessDetails gone = details.Details(4244);
    EXPECT_FALSE(gone.startMicroseconds);
    EXPECT_FALSE(gone.userId);
    EXPECT_FALSE(gone.userName);
}

// An owner that the user database does not know has its id and no name.
TEST(ProcDetails, AnOwnerWithoutANameHasItsIdAlone) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "giving a folder to another user needs root";
    }
    const TempDirectory proc;
    proc.Write("stat", "btime 1\n");
    proc.Write("7/stat", StatLine("x", "0"));
    constexpr uid_t kNobodyKnows = 3'999'999'999U;
    ASSERT_EQ(chown((proc.path() / "7").c_str(), kNobodyKnows, 0), 0);
    const platform::ProcessDetails details = ProcDetails(proc.path().string()).Details(7);
    EXPECT_EQ(details.userId, kNobodyKnows);
    EXPECT_FALSE(details.userName);
    EXPECT_EQ(details.startMicroseconds, 1'000'000U);
}

// This very process, as the kernel keeps it: it began after the boot and before now.
TEST(ProcDetails, ThisProcessBeganBeforeNow) {
    const platform::ProcessDetails self =
        ProcDetails().Details(static_cast<std::uint32_t>(getpid()));
    ASSERT_TRUE(self.startMicroseconds);
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    const auto nowMicroseconds = static_cast<std::uint64_t>(now.tv_sec) * 1'000'000U;
    // btime is whole seconds: the start may read up to a second early, never late.
    EXPECT_LE(*self.startMicroseconds, nowMicroseconds + 1'000'000U);
    EXPECT_EQ(self.userId, geteuid());
}

}  // namespace
}  // namespace tarnweld::linux_platform
