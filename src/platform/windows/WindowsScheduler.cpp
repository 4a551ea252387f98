#include "platform/windows/WindowsScheduler.h"

#include <windows.h>

namespace tarnweld::windows_platform {

platform::PriorityClass WindowsScheduler::GetPriorityClass() {
    switch (::GetPriorityClass(GetCurrentProcess())) {
        case IDLE_PRIORITY_CLASS:
            return platform::PriorityClass::Idle;
        case HIGH_PRIORITY_CLASS:
            return platform::PriorityClass::High;
        default:
            return platform::PriorityClass::Normal;
    }
}

void WindowsScheduler::SetPriorityClass(platform::PriorityClass priorityClass) {
    DWORD value = NORMAL_PRIORITY_CLASS;
    switch (priorityClass) {
        case platform::PriorityClass::Idle:
            value = IDLE_PRIORITY_CLASS;
            break;
        case platform::PriorityClass::Normal:
            value = NORMAL_PRIORITY_CLASS;
            break;
        case platform::PriorityClass::High:
            value = HIGH_PRIORITY_CLASS;
            break;
    }
    ::SetPriorityClass(GetCurrentProcess(), value);
}

}  // namespace tarnweld::windows_platform
