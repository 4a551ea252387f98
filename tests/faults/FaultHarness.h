#pragma once

#include "fakes/FakeProcessDetails.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeWorkstation.h"
#include "platform/Platform.h"
#include "support/MainWindowHarness.h"

namespace tarnweld::testing {

// The fakes of a fault harness, made before the window harness that uses them.
struct FaultFakes {
    FaultFakes(platform::ProcessSource& processes, platform::MemorySource& memory,
               platform::DriveSystem& drives)
        : platform{processes, workstation, scheduler, processor, memory, drives, details} {}

    fakes::FakeWorkstation workstation;
    fakes::FakeProcessDetails details;
    fakes::FakeScheduler scheduler;
    fakes::FakeProcessor processor;
    platform::Platform platform;
};

// The main window over a process list, memory status and drives that may be the real ones or
// stand-ins that break on demand; clock, scheduler and processor are fakes.
class FaultHarness : public FaultFakes, public MainWindowHarness {
public:
    FaultHarness(platform::ProcessSource& processes, platform::MemorySource& memory,
                 platform::DriveSystem& drives)
        : FaultFakes(processes, memory, drives), MainWindowHarness(platform, workstation) {}
};

}  // namespace tarnweld::testing
