/*
 * Creates the Windows implementations of the platform's services together in one heap object and
 * hands them out through a single Platform. It also converts the program's arguments to UTF-8.
 */
#include "platform/NativePlatform.h"

#include "platform/windows/WideText.h"
#include "platform/windows/WindowsDriveSystem.h"
#include "platform/windows/WindowsMemorySource.h"
#include "platform/windows/WindowsProcessDetails.h"
#include "platform/windows/WindowsProcessSource.h"
#include "platform/windows/WindowsProcessor.h"
#include "platform/windows/WindowsScheduler.h"
#include "platform/windows/WindowsWorkstation.h"

namespace tarnweld::platform {

struct NativePlatform::Services {
    windows_platform::WindowsProcessSource processes;
    windows_platform::WindowsWorkstation workstation;
    windows_platform::WindowsScheduler scheduler;
    windows_platform::WindowsProcessor processor;
    windows_platform::WindowsMemorySource memory;
    windows_platform::WindowsDriveSystem drives;
    windows_platform::WindowsProcessDetails details;
    // Kept last: members are built in the order of declaration, so the services exist before
    // Platform receives them, and they are destroyed after it.
    Platform interfaces{processes, workstation, scheduler, processor, memory, drives, details};
};

NativePlatform::NativePlatform() : services(std::make_unique<Services>()) {}

// Defaulted here because Services is complete at this point, as deleting it requires.
NativePlatform::~NativePlatform() = default;

Platform& NativePlatform::Interfaces() {
    return services->interfaces;
}

// The C runtime hands main the arguments in the process's code page.
std::vector<std::string> NativePlatform::Arguments(int argc, char** argv) {
    std::vector<std::string> arguments;
    // Starts at argv[0], so the program's own name is included; an argc of 0 gives an empty list.
    for (char* const* argument = argv; argument != argv + argc; ++argument) {
        arguments.push_back(windows_platform::Utf8OfCodePageText(*argument));
    }
    return arguments;
}

}  // namespace tarnweld::platform
