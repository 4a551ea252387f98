#pragma once

#include <string>
#include <string_view>

namespace tarnweld::ui {

// Text crosses the window system's boundary in UTF-16 and is UTF-8 inside the program. Bytes
// that are not UTF-8 become U+FFFD on the way out.
std::wstring ToUtf16(std::string_view text);
std::string ToUtf8(std::wstring_view text);

}  // namespace tarnweld::ui
