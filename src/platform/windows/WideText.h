#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnweld::windows_platform {

// The system's W calls speak UTF-16; the program's text is UTF-8.
// Nothing where the text is not UTF-8: a name must not be taken for another.
std::optional<std::wstring> Utf16Of(std::string_view text);
std::string Utf8Of(std::wstring_view text);
// Text from an A call, in the process's code page: UTF-8 where the system honours the program's
// manifest (Windows 10 1903 on), the ANSI code page on older versions.
std::string Utf8OfCodePageText(std::string_view text);

}  // namespace tarnweld::windows_platform
