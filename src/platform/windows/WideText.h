#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace tarnweld::windows_platform {

// The system's W calls speak UTF-16; the program's text is UTF-8.
// Nothing where the text is not UTF-8: a name must not be taken for another.
std::optional<std::wstring> Utf16Of(std::string_view text);
std::string Utf8Of(std::wstring_view text);

}  // namespace tarnweld::windows_platform
