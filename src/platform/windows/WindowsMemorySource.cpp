/*
 * Reads the system's memory figures into a kept reading and copies that to the caller.
 */
#include "platform/windows/WindowsMemorySource.h"

#include <windows.h>

namespace tarnweld::windows_platform {

void WindowsMemorySource::GlobalMemoryStatus(platform::MemoryStatus& status) {
    MEMORYSTATUSEX reading{};
    // The call fails unless the size is set beforehand.
    reading.dwLength = sizeof reading;
    if (GlobalMemoryStatusEx(&reading)) {
        lastReading = {reading.dwLength,        reading.dwMemoryLoad,     reading.ullTotalPhys,
                       reading.ullAvailPhys,    reading.ullTotalPageFile, reading.ullAvailPageFile,
                       reading.ullTotalVirtual, reading.ullAvailVirtual};
    }
    // Before any success this is the reading as constructed.
    status = lastReading;
}

}  // namespace tarnweld::windows_platform
