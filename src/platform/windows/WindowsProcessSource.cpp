#include "platform/windows/WindowsProcessSource.h"

#include <windows.h>

#include <algorithm>
#include <cstddef>

#include "platform/windows/ToolHelpWalk.h"

namespace tarnweld::windows_platform {

namespace {

// NT 4.0 and earlier NT lack the tool-help functions; Windows 95 to ME and NT 5.0 on have them.
bool IsOldNt() {
    OSVERSIONINFOA version{};
    version.dwOSVersionInfoSize = sizeof version;
    if (!GetVersionExA(&version)) {
        return false;
    }
    return version.dwPlatformId == VER_PLATFORM_WIN32_NT && version.dwMajorVersion <= 4;
}

// UTF-16 of UTF-8 text, or nothing where the text is not UTF-8.
std::wstring WideOf(std::string_view text) {
    const auto size = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(std::max(units, 0)), L'\0');
    if (units > 0) {
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units);
    }
    return wide;
}

std::string Utf8Of(const std::wstring& wide) {
    const auto units = static_cast<int>(wide.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, nullptr, 0, nullptr, nullptr);
    std::string text(static_cast<std::size_t>(std::max(bytes, 0)), '\0');
    WideCharToMultiByte(CP_UTF8, 0, wide.data(), units, text.data(), bytes, nullptr, nullptr);
    return text;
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
    const std::wstring wide = WideOf(name);
    if (wide.empty()) {
        return;
    }
    // Upper case maps one unit to one.
    std::wstring upper(wide.size(), L'\0');
    const auto units = static_cast<int>(wide.size());
    if (LCMapStringEx(LOCALE_NAME_INVARIANT, LCMAP_UPPERCASE, wide.data(), units, upper.data(),
                      units, nullptr, nullptr, 0) != units) {
        return;
    }
    key = Utf8Of(upper);
    for (char& c : key) {
        c = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
    }
}

}  // namespace tarnweld::windows_platform
