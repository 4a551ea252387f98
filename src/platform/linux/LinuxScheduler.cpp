/*
 * Maps the calling thread's policy and nice value to a priority class and back. Reading a class
 * remembers the exact settings behind it, and setting that same class later puts them back instead
 * of the class's defaults.
 */
#include "platform/linux/LinuxScheduler.h"

#include <sys/resource.h>

namespace tarnweld::linux_platform {

namespace {

constexpr int kHighNice = -10;

int CurrentNice() {
    return getpriority(PRIO_PROCESS, 0);
}

}  // namespace

platform::PriorityClass LinuxScheduler::GetPriorityClass() {
    Settings settings;
    settings.policy = sched_getscheduler(0);
    sched_getparam(0, &settings.parameters);
    settings.nice = CurrentNice();
    // The reset-on-fork flag is masked only for the comparison; the saved policy keeps it. Idle is
    // tested first, so it wins over a negative nice value.
    const platform::PriorityClass priorityClass =
        (settings.policy & ~SCHED_RESET_ON_FORK) == SCHED_IDLE ? platform::PriorityClass::Idle
        : settings.nice < 0                                    ? platform::PriorityClass::High
                                                               : platform::PriorityClass::Normal;
    readBack = ReadBack{priorityClass, settings};
    return priorityClass;
}

void LinuxScheduler::SetPriorityClass(platform::PriorityClass priorityClass) {
    // After a thread at nice -5 was read as High, setting High restores -5, not -10.
    const Settings settings = readBack && readBack->priorityClass == priorityClass
                                  ? readBack->settings
                                  : SettingsOf(priorityClass);
    sched_setscheduler(0, settings.policy, &settings.parameters);
    setpriority(PRIO_PROCESS, 0, settings.nice);
}

LinuxScheduler::Settings LinuxScheduler::SettingsOf(platform::PriorityClass priorityClass) {
    switch (priorityClass) {
        case platform::PriorityClass::Idle:
            // Keeps the nice value, since raising it might not be undone without privilege.
            return {.policy = SCHED_IDLE, .nice = CurrentNice()};
        case platform::PriorityClass::High:
            return {.policy = SCHED_OTHER, .nice = kHighNice};
        case platform::PriorityClass::Normal:
            break;
    }
    return {.policy = SCHED_OTHER, .nice = 0};
}

}  // namespace tarnweld::linux_platform
