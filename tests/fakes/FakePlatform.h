/*
 * Builds the fakes and binds them into one Platform, so that code under test takes the Platform
 * while the test scripts and inspects the fakes directly.
 */
#pragma once

#include "fakes/FakeDriveSystem.h"
#include "fakes/FakeMemorySource.h"
#include "fakes/FakeProcessDetails.h"
#include "fakes/FakeProcessSource.h"
#include "fakes/FakeProcessor.h"
#include "fakes/FakeScheduler.h"
#include "fakes/FakeWorkstation.h"
#include "platform/Platform.h"

namespace tarnweld::fakes {

// A fake of every platform interface, handed out together as the program takes them.
struct FakePlatform {
    FakePlatform() = default;
    FakePlatform(const FakePlatform&) = delete;
    FakePlatform& operator=(const FakePlatform&) = delete;

    FakeProcessSource processes;
    FakeWorkstation workstation;
    FakeScheduler scheduler;
    FakeProcessor processor;
    FakeMemorySource memory;
    FakeDriveSystem drives;
    FakeProcessDetails details;
    // Has to stay below the fakes: members are built in declaration order, so those passed here
    // already exist.
    platform::Platform platform{processes, workstation, scheduler, processor,
                                memory,    drives,      details};
};

}  // namespace tarnweld::fakes
