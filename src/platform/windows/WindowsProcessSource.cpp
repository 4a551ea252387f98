#include "platform/windows/WindowsProcessSource.h"

#include <windows.h>

#include <optional>
#include <string>

#include "platform/windows/ToolHelpWalk.h"
#include "platform/windows/WideText.h"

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

// The upper case of the invariant locale is the system's own table, which the ordinal comparison
// uses; A to Z then become a to z, as for every name of ASCII alone.
void WindowsProcessSource::CaselessKeyBeyondAscii(std::string_view name, std::string& key) const {
    const std::optional<std::wstring> wide = Utf16Of(name);
    if (!wide || wide->empty()) {
        return;
    }
    // Upper case maps one unit to one.
    std::wstring upper(wide->size(), L'\0');
    const auto units = static_cast<int>(wide->size());
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide->data(), units, upper.data(),
                      units, nullptr, nullptr, 0) != units) {
        return;
    }
    key = Utf8Of(upper);
    for (char& c : key) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

}  // namespace tarnweld::windows_platform
