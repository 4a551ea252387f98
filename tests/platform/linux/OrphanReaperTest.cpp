/*
 * Checks with real processes that OrphanReaper reaps adopted children and leaves the program's own
 * to their owner. ReapEnded passes the pid of an ended child to the callback: true means the owner
 * answers for it, false leaves it to the reaper. The fixture makes the test process adopt orphans
 * and prepares children that have ended but are not yet reaped, so that ReapEnded finds them at
 * once without any timing.
 */
#include "platform/linux/OrphanReaper.h"

#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace tarnweld::linux_platform {
namespace {

// As a child subreaper, the test adopts orphans just as process 1 of a container does.
class OrphanReaperTest : public testing::Test {
protected:
    void SetUp() override { ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 1), 0); }
    // The setting belongs to the whole process and would otherwise stay on for tests that run
    // later.
    void TearDown() override { prctl(PR_SET_CHILD_SUBREAPER, 0); }

    // A child that has ended at once and waits to be reaped.
    static pid_t EndedChild() {
        const pid_t child = fork();
        if (child == 0) {
            _exit(0);
        }
        WaitUntilEnded(child);
        return child;
    }

    // A grandchild whose parent ended before it did, so that the test adopted it.
    static pid_t EndedOrphan() {
        // The test learns the pid of its grandchild through this pipe, since fork tells it to the
        // parent in between alone.
        int fds[2];
        EXPECT_EQ(pipe(fds), 0);
        const pid_t parent = fork();
        if (parent == 0) {
            const pid_t self = getpid();
            const pid_t orphan = fork();
            if (orphan == 0) {
                // A new parent pid shows that the adoption has happened; ending before that would
                // make no orphan that outlived its parent.
                while (getppid() == self) {
                    usleep(1000);
                }
                _exit(0);
            }
            [[maybe_unused]] const auto written = write(fds[1], &orphan, sizeof orphan);
            _exit(0);
        }
        pid_t orphan = 0;
        EXPECT_EQ(read(fds[0], &orphan, sizeof orphan), static_cast<ssize_t>(sizeof orphan));
        // The parent in between is reaped here, or it would be one more ended child for the reaper
        // to find.
        EXPECT_EQ(waitpid(parent, nullptr, 0), parent);
        close(fds[1]);
        close(fds[0]);
        WaitUntilEnded(orphan);
        return orphan;
    }

    static void WaitUntilEnded(pid_t child) {
        siginfo_t info{};
        // WNOWAIT waits for the end but leaves the child unreaped, which is the state the reaper
        // has to meet.
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &info, WEXITED | WNOWAIT), 0);
    }

    static bool IsReaped(pid_t child) {
        return waitpid(child, nullptr, WNOHANG) == -1 && errno == ECHILD;
    }
};

TEST_F(OrphanReaperTest, ReapsWhatItAdoptedAndLeavesItsOwnChildrenToTheirOwner) {
    const pid_t own = EndedChild();
    const pid_t orphan = EndedOrphan();
    // Made after the orphan, so that the reaper meets children of both kinds and has to go on past
    // each.
    const pid_t secondOwn = EndedChild();
    std::vector<pid_t> reapedByOwner;
    OrphanReaper reaper([&](pid_t child) {
        if (child != own && child != secondOwn) {
            return false;
        }
        EXPECT_EQ(waitpid(child, nullptr, WNOHANG), child);
        reapedByOwner.push_back(child);
        return true;
    });

    reaper.ReapEnded();

    EXPECT_EQ(reapedByOwner, (std::vector<pid_t>{own, secondOwn}));
    EXPECT_TRUE(IsReaped(orphan));
}

// An owner that does not reap its child yet holds up the rest until the next time.
TEST_F(OrphanReaperTest, AnOwnChildLeftForLaterHoldsUpOnlyThisTime) {
    const pid_t own = EndedChild();
    const pid_t orphan = EndedOrphan();
    bool ownerReaps = false;
    // The answer is true for its own child even while it leaves it unreaped: it says whose the
    // child is, not what was done with it.
    OrphanReaper reaper([&](pid_t child) {
        if (child == own && ownerReaps) {
            waitpid(child, nullptr, 0);
        }
        return child == own;
    });

    reaper.ReapEnded();
    EXPECT_FALSE(IsReaped(orphan));
    ownerReaps = true;
    reaper.ReapEnded();
    EXPECT_TRUE(IsReaped(orphan));
}

TEST_F(OrphanReaperTest, ReapsNothingWhereTheProgramAdoptsNothing) {
    ASSERT_EQ(prctl(PR_SET_CHILD_SUBREAPER, 0), 0);
    const pid_t child = EndedChild();
    // The callback disowns the child, yet it must stay: with adoption switched off, it can only be
    // one the program started. The waitpid below still gets its status.
    OrphanReaper reaper([](pid_t) { return false; });
    reaper.ReapEnded();
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), child);
}

}  // namespace
}  // namespace tarnweld::linux_platform
