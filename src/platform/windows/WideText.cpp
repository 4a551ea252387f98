/*
 * Converts text between UTF-8, UTF-16 and the process's code page. Each conversion calls the
 * system twice, first without a buffer to learn the length, then to fill a string of that length.
 * Code-page text goes through UTF-16 to reach UTF-8.
 */
#include "platform/windows/WideText.h"

#include <windows.h>

namespace tarnweld::windows_platform {

std::optional<std::wstring> Utf16Of(std::string_view text) {
    // A length of zero makes the system call fail, which would read here as text that is not
    // UTF-8.
    if (text.empty()) {
        return std::wstring();
    }
    const auto size = static_cast<int>(text.size());
    const int units =
        MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, nullptr, 0);
    if (units <= 0) {
        return std::nullopt;
    }
    // The length was given explicitly, so the count includes no terminating zero.
    std::wstring wide(static_cast<std::size_t>(units), L'\0');
    MultiByteToWideChar(CP_UTF8, MB_ERR_INVALID_CHARS, text.data(), size, wide.data(), units);
    return wide;
}

std::string Utf8Of(std::wstring_view text) {
    if (text.empty()) {
        return {};
    }
    const auto size = static_cast<int>(text.size());
    const int bytes =
        WideCharToMultiByte(CP_UTF8, 0, text.data(), size, nullptr, 0, nullptr, nullptr);
    std::string narrow(static_cast<std::size_t>(bytes > 0 ? bytes : 0), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), size, narrow.data(), bytes, nullptr, nullptr);
    return narrow;
}

std::string Utf8OfCodePageText(std::string_view text) {
    if (text.empty() || GetACP() == CP_UTF8) {
        return std::string(text);
    }
    const auto size = static_cast<int>(text.size());
    const int units = MultiByteToWideChar(CP_ACP, 0, text.data(), size, nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(units > 0 ? units : 0), L'\0');
    MultiByteToWideChar(CP_ACP, 0, text.data(), size, wide.data(), units);
    return Utf8Of(wide);
}

}  // namespace tarnweld::windows_platform
