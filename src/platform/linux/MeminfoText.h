#pragma once

#include <string_view>

#include "platform/MemorySource.h"

namespace tarnweld::linux_platform {

// The memory status held in the text of /proc/meminfo. Physical memory is MemTotal and
// MemAvailable, the page file is swap, and the virtual pair is the commit limit and what is
// left of it. Missing figures read 0.
platform::MemoryStatus ParseMeminfo(std::string_view text);

}  // namespace tarnweld::linux_platform
