#include "installer/CommandLineValue.h"

#include <algorithm>

namespace tarnweld::installer {

bool FitsCommandLine(std::wstring_view value) {
    return std::none_of(value.begin(), value.end(), [](wchar_t c) {
        return c == L'"' || c < L' ' || c == L'\x7f' || (c >= L'\x80' && c < L'\xa0');
    });
}

}  // namespace tarnweld::installer
