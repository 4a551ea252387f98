/*
 * Creates the Linux services as one block on the heap and hands them out through a single
 * Platform. Construction first fills the standard descriptors, then builds the block; Interfaces
 * returns the Platform inside it, so that reference is good only while the NativePlatform lives.
 */
#include "platform/NativePlatform.h"

#include "platform/linux/LinuxDriveSystem.h"
#include "platform/linux/LinuxMemorySource.h"
#include "platform/linux/LinuxProcessor.h"
#include "platform/linux/LinuxScheduler.h"
#include "platform/linux/LinuxWorkstation.h"
#include "platform/linux/ProcDetails.h"
#include "platform/linux/ProcWalk.h"
#include "platform/linux/StandardDescriptors.h"

namespace tarnweld::platform {

// Members are built in the order they are declared, so interfaces has to stay below the services
// it is built from.
struct NativePlatform::Services {
    linux_platform::ProcWalk processes;
    linux_platform::LinuxWorkstation workstation;
    linux_platform::LinuxScheduler scheduler;
    linux_platform::LinuxProcessor processor;
    linux_platform::LinuxMemorySource memory;
    linux_platform::LinuxDriveSystem drives;
    linux_platform::ProcDetails details;
    Platform interfaces{processes, workstation, scheduler, processor, memory, drives, details};
};

// The standard descriptors are filled before anything opens one of its own.
NativePlatform::NativePlatform()
    : services((linux_platform::FillClosedStandardDescriptors(), std::make_unique<Services>())) {}

// Defaulted here because deleting Services needs its complete type.
NativePlatform::~NativePlatform() = default;

Platform& NativePlatform::Interfaces() {
    return services->interfaces;
}

std::vector<std::string> NativePlatform::Arguments(int argc, char** argv) {
    return {argv, argv + argc};
}

}  // namespace tarnweld::platform
