#pragma once

#include <optional>

#include "platform/Scheduler.h"

namespace tarnweld::windows_platform {

// The priority class of this process. Classes between the three the program sets read as
// normal, but a class read back stands for the exact class it was read from: setting that class
// again restores it, so that a raise and its undoing leave any of the six classes as it was.
class WindowsScheduler : public platform::Scheduler {
public:
    platform::PriorityClass GetPriorityClass() override;
    void SetPriorityClass(platform::PriorityClass priorityClass) override;

private:
    struct ReadBack {
        platform::PriorityClass priorityClass;
        unsigned long systemClass;  // as GetPriorityClass gave it
    };

    std::optional<ReadBack> readBack;
};

}  // namespace tarnweld::windows_platform
