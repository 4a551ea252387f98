#pragma once

#include <string_view>

namespace tarnweld::installer {

// Whether a property's value can go into the logon start's command line as it stands: a
// quotation mark would end or open an argument of its own, and a control character has no
// place in a command line.
bool FitsCommandLine(std::wstring_view value);

}  // namespace tarnweld::installer
