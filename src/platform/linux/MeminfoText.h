#pragma once

#include <optional>
#include <string_view>

#include "platform/MemorySource.h"

namespace tarnweld::linux_platform {

// The memory status held in the text of /proc/meminfo. Physical memory is MemTotal and
// MemAvailable, the page file is swap, and the virtual pair is the commit limit and what is
// left of it. None when either physical figure cannot be read; other missing figures read 0.
std::optional<platform::MemoryStatus> ParseMeminfo(std::string_view text);

}  // namespace tarnweld::linux_platform
