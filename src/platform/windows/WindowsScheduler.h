#pragma once

#include "platform/Scheduler.h"

namespace tarnweld::windows_platform {

// The priority class of this process. Classes between the three the program sets read as
// normal.
class WindowsScheduler : public platform::Scheduler {
public:
    platform::PriorityClass GetPriorityClass() override;
    void SetPriorityClass(platform::PriorityClass priorityClass) override;
};

}  // namespace tarnweld::windows_platform
