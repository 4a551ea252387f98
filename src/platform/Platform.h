#pragma once

#include "platform/DriveSystem.h"
#include "platform/MemorySource.h"
#include "platform/ProcessDetails.h"
#include "platform/ProcessSource.h"
#include "platform/Processor.h"
#include "platform/Scheduler.h"
#include "platform/Workstation.h"

namespace tarnweld::platform {

// Every operating-system service the program calls on, handed down from start-up.
struct Platform {
    ProcessSource& processes;
    Workstation& workstation;
    Scheduler& scheduler;
    Processor& processor;
    MemorySource& memory;
    DriveSystem& drives;
    ProcessDetailSource& details;
};

}  // namespace tarnweld::platform
