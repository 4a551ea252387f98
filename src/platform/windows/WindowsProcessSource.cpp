#include "platform/windows/WindowsProcessSource.h"

#include <windows.h>

#include "platform/windows/ToolHelpWalk.h"
#include "text/CaseFold.h"

namespace tarnweld::windows_platform {

namespace {

// NT 4.0 and earlier NT lack the tool-help functions; Windows 95 to ME and NT 5.0 on have them.
// A 64-bit program meets the old path only where the system calls itself NT 4.0 for it, as Wine
// does when its settings give that program the version.
bool IsOldNt() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) {
        return false;
    }
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= 4;
}

}  // namespace

WindowsProcessSource::WindowsProcessSource() : useProcessStatusApi(IsOldNt()) {}

bool WindowsProcessSource::LoadProcessLibraries() {
    return !useProcessStatusApi || processStatus.Load();
}

void WindowsProcessSource::ReleaseProcessLibraries() {
    if (useProcessStatusApi) {
        processStatus.Release();
    }
}

bool WindowsProcessSource::EnumerateProcesses(platform::ProcessVisitor& visitor) {
    return useProcessStatusApi ? processStatus.Walk(visitor) : WalkToolHelp(visitor);
}

void WindowsProcessSource::CaselessKeyBeyondAscii(std::string_view name, std::string& key) const {
    text::FoldCase(name, key);
}

}  // namespace tarnweld::windows_platform
