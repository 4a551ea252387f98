#pragma once

#include <sched.h>

#include <optional>

#include "platform/Scheduler.h"

namespace tarnweld::linux_platform {

// Idle is the SCHED_IDLE policy; High is the normal policy at nice -10, where permitted. A
// class read back stands for the exact policy and nice it was read from: setting that class
// again restores them, so that a raise and its undoing leave nothing changed. Both are the
// calling thread's: threads started before keep their own, which does not matter while they
// only wait on writes, as the log's writer does.
class LinuxScheduler : public platform::Scheduler {
public:
    platform::PriorityClass GetPriorityClass() override;
    void SetPriorityClass(platform::PriorityClass priorityClass) override;

private:
    struct Settings {
        int policy = SCHED_OTHER;
        sched_param parameters{};
        int nice = 0;
    };
    struct ReadBack {
        platform::PriorityClass priorityClass;
        Settings settings;
    };

    // What a class is when it was not the one read back.
    static Settings SettingsOf(platform::PriorityClass priorityClass);

    std::optional<ReadBack> readBack;
};

}  // namespace tarnweld::linux_platform
