/*
 * Translates between the system's priority classes and the program's three for the current
 * process. Reading remembers the system's exact class, so that setting the same one again restores
 * it unchanged.
 */
#include "platform/windows/WindowsScheduler.h"

#include <windows.h>

namespace tarnweld::windows_platform {

namespace {

platform::PriorityClass ClassOf(DWORD systemClass) {
    switch (systemClass) {
        case IDLE_PRIORITY_CLASS:
            return platform::PriorityClass::Idle;
        case HIGH_PRIORITY_CLASS:
            return platform::PriorityClass::High;
        // Classes between or beyond the three, such as above normal, are told as Normal.
        default:
            return platform::PriorityClass::Normal;
    }
}

DWORD SystemClassOf(platform::PriorityClass priorityClass) {
    switch (priorityClass) {
        case platform::PriorityClass::Idle:
            return IDLE_PRIORITY_CLASS;
        case platform::PriorityClass::High:
            return HIGH_PRIORITY_CLASS;
        case platform::PriorityClass::Normal:
            break;
    }
    return NORMAL_PRIORITY_CLASS;
}

}  // namespace

platform::PriorityClass WindowsScheduler::GetPriorityClass() {
    const DWORD systemClass = ::GetPriorityClass(GetCurrentProcess());
    readBack = ReadBack{ClassOf(systemClass), systemClass};
    return readBack->priorityClass;
}

void WindowsScheduler::SetPriorityClass(platform::PriorityClass priorityClass) {
    // A process read as above normal reports Normal; setting Normal then gives it above normal
    // again. Setting High instead takes the plain mapping.
    const DWORD systemClass = readBack && readBack->priorityClass == priorityClass
                                  ? readBack->systemClass
                                  : SystemClassOf(priorityClass);
    ::SetPriorityClass(GetCurrentProcess(), systemClass);
}

}  // namespace tarnweld::windows_platform
