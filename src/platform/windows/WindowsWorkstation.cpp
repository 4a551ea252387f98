#include "platform/windows/WindowsWorkstation.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

#include "platform/windows/WideText.h"

namespace tarnweld::windows_platform {

namespace {

// The variable's value; nothing when it is not set. Read in UTF-16, whatever the code page.
std::optional<std::string> Variable(const wchar_t* name) {
    std::wstring value(MAX_COMPUTERNAME_LENGTH + 1, L'\0');
    for (;;) {
        SetLastError(ERROR_SUCCESS);
        const DWORD length =
            GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
        if (length == 0) {
            if (GetLastError() == ERROR_ENVVAR_NOT_FOUND) {
                return std::nullopt;
            }
            return std::string();
        }
        // Too small a buffer gives the size needed, its NUL included.
        if (length < value.size()) {
            value.resize(length);
            return Utf8Of(value);
        }
        value.resize(length);
    }
}

std::string HostName() {
    wchar_t name[MAX_COMPUTERNAME_LENGTH + 1] = {};
    DWORD length = MAX_COMPUTERNAME_LENGTH + 1;
    if (!GetComputerNameW(name, &length)) {
        return {};
    }
    return Utf8Of({name, length});
}

}  // namespace

std::uint32_t WindowsWorkstation::GetTickCount() {
    return ::GetTickCount();
}

platform::UtcTimeOfDay WindowsWorkstation::GetSystemTime() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return {now.wHour, now.wMinute, now.wSecond};
}

std::string WindowsWorkstation::ComputerName() {
    if (auto name = Variable(L"COMPUTERNAME")) {
        return *std::move(name);
    }
    return HostName();
}

}  // namespace tarnweld::windows_platform
