#include "platform/linux/LinuxScheduler.h"

#include <sched.h>
#include <sys/resource.h>

namespace tarnweld::linux_platform {

namespace {

constexpr int kHighNice = -10;

int CurrentNice() {
    return getpriority(PRIO_PROCESS, 0);
}

void SetPolicy(int policy, int nice) {
    const sched_param parameters{};
    sched_setscheduler(0, policy, &parameters);
    setpriority(PRIO_PROCESS, 0, nice);
}

}  // namespace

platform::PriorityClass LinuxScheduler::GetPriorityClass() {
    if (sched_getscheduler(0) == SCHED_IDLE) {
        return platform::PriorityClass::Idle;
    }
    return CurrentNice() < 0 ? platform::PriorityClass::High : platform::PriorityClass::Normal;
}

void LinuxScheduler::SetPriorityClass(platform::PriorityClass priorityClass) {
    switch (priorityClass) {
        case platform::PriorityClass::Idle:
            SetPolicy(SCHED_IDLE, CurrentNice());
            break;
        case platform::PriorityClass::Normal:
            SetPolicy(SCHED_OTHER, 0);
            break;
        case platform::PriorityClass::High:
            SetPolicy(SCHED_OTHER, kHighNice);
            break;
    }
}

}  // namespace tarnweld::linux_platform
