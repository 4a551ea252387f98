#include "platform/windows/WindowsWorkstation.h"

#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include <windows.h>

#include "platform/windows/Procedure.h"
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

// The part of the system's time of day that every NT version gives: the kernel's boot time first,
// as a FILETIME count.
struct TimeOfDayInformation {
    LARGE_INTEGER bootTime;
    LARGE_INTEGER currentTime;
    LARGE_INTEGER timeZoneBias;
    ULONG timeZoneId;
    ULONG reserved;
};

using QuerySystemInformation = LONG WINAPI(ULONG, void*, ULONG, ULONG*);
constexpr ULONG kSystemTimeOfDayInformation = 3;

// 1970-01-01 as a FILETIME count.
constexpr std::uint64_t kFileTimeOf1970 = 116'444'736'000'000'000ULL;

std::int64_t SecondsSince1970(const SYSTEMTIME& time) {
    FILETIME counted{};
    if (!SystemTimeToFileTime(&time, &counted)) {
        return 0;
    }
    const std::uint64_t count =
        (static_cast<std::uint64_t>(counted.dwHighDateTime) << 32) | counted.dwLowDateTime;
    return static_cast<std::int64_t>(count / 10'000'000) -
           static_cast<std::int64_t>(kFileTimeOf1970 / 10'000'000);
}

// The kernel's boot time in microseconds since 1970, in decimal: the same for every program of
// one boot, read as the kernel keeps it rather than worked out from the uptime. Nothing on
// systems without the call (Windows 95 to ME).
std::string BootTime() {
    auto* const query = FindFunction<QuerySystemInformation>(GetModuleHandleW(L"ntdll.dll"),
                                                             "NtQuerySystemInformation");
    TimeOfDayInformation information{};
    if (query == nullptr ||
        query(kSystemTimeOfDayInformation, &information, sizeof information, nullptr) < 0) {
        return {};
    }
    const auto boot = static_cast<std::uint64_t>(information.bootTime.QuadPart);
    if (boot < kFileTimeOf1970) {
        return {};
    }
    return std::to_string((boot - kFileTimeOf1970) / 10);
}

}  // namespace

std::uint32_t WindowsWorkstation::GetTickCount() {
    return ::GetTickCount();
}

platform::UtcTimeOfDay WindowsWorkstation::GetSystemTime() {
    SYSTEMTIME now{};
    ::GetSystemTime(&now);
    return {now.wHour, now.wMinute, now.wSecond, SecondsSince1970(now)};
}

std::string WindowsWorkstation::ComputerName() {
    if (auto name = Variable(L"COMPUTERNAME")) {
        return *std::move(name);
    }
    return HostName();
}

std::string WindowsWorkstation::BootId() {
    if (!bootId) {
        bootId = BootTime();
    }
    return *bootId;
}

}  // namespace tarnweld::windows_platform
