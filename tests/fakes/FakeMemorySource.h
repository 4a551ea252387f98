#pragma once

#include "platform/MemorySource.h"

namespace tarnweld::fakes {

// Reports whatever status the test put in, and counts the readings.
class FakeMemorySource : public platform::MemorySource {
public:
    void GlobalMemoryStatus(platform::MemoryStatus& out) override {
        out = status;
        ++calls;
    }

    platform::MemoryStatus status{.length = sizeof(platform::MemoryStatus)};
    int calls = 0;
};

}  // namespace tarnweld::fakes
