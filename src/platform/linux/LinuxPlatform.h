/*
 * Builds the Linux parts as members of one object and hands them out together through a single
 * Platform.
 */
#pragma once

#include "platform/Platform.h"
#include "platform/linux/LinuxDriveSystem.h"
#include "platform/linux/LinuxMemorySource.h"
#include "platform/linux/LinuxProcessor.h"
#include "platform/linux/LinuxScheduler.h"
#include "platform/linux/LinuxWorkstation.h"
#include "platform/linux/ProcWalk.h"

namespace tarnweld::linux_platform {

// Owns the Linux implementation of every platform interface.
class LinuxPlatform {
public:
    platform::Platform& Interfaces() { return interfaces_; }

private:
    ProcWalk processes_;
    LinuxWorkstation workstation_;
    LinuxScheduler scheduler_;
    LinuxProcessor processor_;
    LinuxMemorySource memory_;
    LinuxDriveSystem drives_;
    // Members are initialised in the order of declaration, so this one must stay below the six it
    // is built from.
    platform::Platform interfaces_{processes_, workstation_, scheduler_,
                                   processor_, memory_,      drives_};
};

}  // namespace tarnweld::linux_platform
