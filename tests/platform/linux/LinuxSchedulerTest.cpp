#include "platform/linux/LinuxScheduler.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

namespace tarnweld::linux_platform {
namespace {

using platform::PriorityClass;

// Runs in a child process so that the test runner keeps its own scheduling class.
template <typename Body>
void InChild(Body body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(body() ? 0 : 1);
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
}

TEST(LinuxScheduler, IdleIsTheIdlePolicyAndTheClassReadBackRestoresIt) {
    InChild([] {
        LinuxScheduler scheduler;
        scheduler.SetPriorityClass(PriorityClass::Idle);
        if (sched_getscheduler(0) != SCHED_IDLE ||
            scheduler.GetPriorityClass() != PriorityClass::Idle) {
            return false;
        }
        const PriorityClass saved = scheduler.GetPriorityClass();
        scheduler.SetPriorityClass(PriorityClass::High);
        const bool raisedOrRefused =
            geteuid() != 0 || scheduler.GetPriorityClass() == PriorityClass::High;
        scheduler.SetPriorityClass(saved);
        return raisedOrRefused && scheduler.GetPriorityClass() == PriorityClass::Idle;
    });
}

}  // namespace
}  // namespace tarnweld::linux_platform
