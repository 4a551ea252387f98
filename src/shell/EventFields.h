#pragma once

#include <cstdint>
#include <string_view>

#include "ui/TextFields.h"

namespace tarnweld {

// The fields of a start or a stop entry, which the report reads back.
inline constexpr std::string_view kEventField = "TARNWELD_EVENT";
inline constexpr std::string_view kProgramField = "TARNWELD_PROGRAM";
inline constexpr std::string_view kPidField = "TARNWELD_PID";
inline constexpr std::string_view kComputerField = "TARNWELD_COMPUTER";
inline constexpr std::string_view kIdleSecondsField = "TARNWELD_IDLE_SECONDS";
inline constexpr std::string_view kRunSecondsField = "TARNWELD_RUN_SECONDS";
inline constexpr std::string_view kStartEvent = "start";
inline constexpr std::string_view kStopEvent = "stop";

// The values of a start or a stop line, named, for a front-end that keeps them beside the line.
// Names are taken raw, where the line escapes their control characters; times are whole
// seconds.
ui::TextFields StartFields(std::string_view computerName, std::string_view processName,
                           std::uint32_t pid, std::uint32_t idleSeconds);
ui::TextFields StopFields(std::string_view computerName, std::string_view processName,
                          std::uint32_t pid, std::uint32_t runSeconds);

}  // namespace tarnweld
