#include "platform/linux/LinuxScheduler.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>

namespace tarnweld::linux_platform {
namespace {

using platform::PriorityClass;

// Runs in a child process so that the test runner keeps its own scheduling class; the child's
// exit status is the number of failures it found.
template <typename Body>
void InChild(const std::string& what, Body body) {
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        _exit(body());
    }
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << what;
}

struct Scheduling {
    int policy;
    int nice;
    bool operator==(const Scheduling&) const = default;
};

Scheduling Current() {
    return {sched_getscheduler(0), getpriority(PRIO_PROCESS, 0)};
}

TEST(LinuxScheduler, IdleIsTheIdlePolicyAtTheNiceValueThereWas) {
    InChild("idle", [] {
        setpriority(PRIO_PROCESS, 0, 4);
        LinuxScheduler scheduler;
        scheduler.SetPriorityClass(PriorityClass::Idle);
        return (Current() == Scheduling{SCHED_IDLE, 4} &&
                scheduler.GetPriorityClass() == PriorityClass::Idle)
                   ? 0
                   : 1;
    });
}

// Raising to High and setting the class read back before gives back the very policy and nice
// value there were, whether the raise was allowed or refused.
TEST(LinuxScheduler, TheClassReadBackRestoresPolicyAndNiceExactly) {
    constexpr Scheduling kHigh = {SCHED_OTHER, -10};
    const struct {
        const char* name;
        Scheduling start;
        Scheduling raised;  // where raising is allowed
        bool dropPrivileges;
    } cases[] = {
        {"idle", {SCHED_IDLE, 0}, kHigh, false},
        {"idle at nice 7", {SCHED_IDLE, 7}, kHigh, false},
        {"normal at nice 5", {SCHED_OTHER, 5}, kHigh, false},
        {"batch at nice 2", {SCHED_BATCH, 2}, kHigh, false},
        {"high already, at nice -5", {SCHED_OTHER, -5}, {SCHED_OTHER, -5}, false},
        {"idle, without the right to raise", {SCHED_IDLE, 0}, kHigh, true},
    };
    for (const auto& c : cases) {
        InChild(c.name, [&c] {
            setpriority(PRIO_PROCESS, 0, c.start.nice);
            const sched_param parameters{};
            sched_setscheduler(0, c.start.policy, &parameters);
            if (c.dropPrivileges && geteuid() == 0 && setuid(65534) != 0) {
                return 1;
            }
            const Scheduling before = Current();
            const bool mayRaise = geteuid() == 0;

            LinuxScheduler scheduler;
            const PriorityClass saved = scheduler.GetPriorityClass();
            scheduler.SetPriorityClass(PriorityClass::High);
            const Scheduling raised = Current();
            scheduler.SetPriorityClass(saved);

            const bool raisedIfAllowed = !mayRaise || raised == c.raised;
            return (raisedIfAllowed ? 0 : 2) + (Current() == before ? 0 : 4);
        });
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
