#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/Workstation.h"

namespace tarnweld {

// Hours (not limited to two digits), minutes and seconds.
std::string FormatDuration(std::uint32_t seconds);

// Control characters as \xNN, so that a name can neither split a line, shift a column
// nor reach a terminal as a command.
std::string EscapeControlCharacters(std::string_view text);

// One start or stop line: time, computer, "name (pid)", run time, idle gap.
std::string FormatLogLine(const platform::UtcTimeOfDay& time, std::string_view computerName,
                          std::string_view processName, std::uint32_t pid, std::string_view runTime,
                          std::string_view idleGap);

}  // namespace tarnweld
