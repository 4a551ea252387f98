#pragma once

#include <cstdint>
#include <string_view>

#include "events/EventModel.h"
#include "ui/TextFields.h"

namespace tarnweld {

// The values of a start or a stop line, named, for a front-end that keeps them beside the line.
// Names are taken raw, where the line escapes their control characters; times are whole
// seconds.
ui::TextFields StartFields(std::string_view computerName, std::string_view processName,
                           std::uint32_t pid, std::uint32_t idleSeconds);
ui::TextFields StopFields(std::string_view computerName, std::string_view processName,
                          std::uint32_t pid, std::uint32_t runSeconds);

}  // namespace tarnweld
