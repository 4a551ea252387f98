#pragma once

namespace tarnweld::platform {

enum class PriorityClass { Idle, Normal, High };

// The scheduling class the program runs at: Windows sets it for the whole process, Linux for
// the calling thread only. Refusals are silent: callers carry on.
class Scheduler {
public:
    virtual ~Scheduler() = default;

    virtual PriorityClass GetPriorityClass() = 0;
    virtual void SetPriorityClass(PriorityClass priorityClass) = 0;
};

}  // namespace tarnweld::platform
