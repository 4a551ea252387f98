#pragma once

namespace tarnweld::platform {

enum class PriorityClass { Idle, Normal, High };

// The scheduling class of the whole process. Refusals are silent: callers carry on.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual PriorityClass GetPriorityClass() = 0;
    virtual void SetPriorityClass(PriorityClass priorityClass) = 0;
};

}  // namespace tarnweld::platform
