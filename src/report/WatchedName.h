#pragma once

#include <string>
#include <string_view>

namespace tarnweld::report {

// The key a name is compared by: its letters case-folded, as the monitor compares them.
std::string NameKey(std::string_view name);

// Whether a watched name (its key) is a process's name (its key), as the monitor matches
// them: the same without regard to letter case, or the first 15 bytes that the kernel keeps
// of a longer name.
bool WatchedNameMatches(std::string_view watchedKey, std::string_view programKey);

}  // namespace tarnweld::report
