/*
 * Keeps a priority class in memory, so that what was set last is what the next query returns.
 */
#pragma once

#include <vector>

#include "platform/Scheduler.h"

namespace tarnweld::fakes {

// Remembers every class it was given, in order.
class FakeScheduler : public platform::Scheduler {
public:
    platform::PriorityClass GetPriorityClass() override { return current; }
    void SetPriorityClass(platform::PriorityClass priorityClass) override {
        current = priorityClass;
        history.push_back(priorityClass);
    }

    platform::PriorityClass current = platform::PriorityClass::Normal;
    // Holds only classes that were set; the initial Normal is not in it.
    std::vector<platform::PriorityClass> history;
};

}  // namespace tarnweld::fakes
