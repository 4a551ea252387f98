#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Workstation.h"

namespace tarnweld {

// Hours (not limited to two digits), minutes and seconds.
std::string FormatDuration(std::uint64_t seconds);

// One start or stop line: time, computer, "name (pid)", run time, idle gap. The names are
// escaped, so that neither can split the line, shift a column or spoof what it says.
std::string FormatLogLine(const platform::UtcTimeOfDay& time, std::string_view computerName,
                          std::string_view processName, std::uint32_t pid, std::string_view runTime,
                          std::string_view idleGap);

}  // namespace tarnweld
