#pragma once

#include "platform/Scheduler.h"

namespace tarnweld::linux_platform {

// Idle is the SCHED_IDLE policy; High is the normal policy at nice -10, where permitted.
class LinuxScheduler : public platform::Scheduler {
public:
    platform::PriorityClass GetPriorityClass() override;
    void SetPriorityClass(platform::PriorityClass priorityClass) override;
};

}  // namespace tarnweld::linux_platform
