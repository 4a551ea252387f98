#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnweld::report {

enum class EventKind { Start, Stop };

// The value of one field as the journal hands it over ("NAME=value"), if it is that field.
std::optional<std::string_view> FieldValue(std::string_view data, std::string_view name);

// The values of an entry's fields, read without copying. Each is nullopt when the text is not
// what the monitor writes: the event "start" or "stop"; a pid in decimal from 1 to 2^32 - 1;
// a run time in decimal seconds that fits the monitor's 32 bits. Signs, blanks and leading
// zeros beyond a lone "0" are not the monitor's.
std::optional<EventKind> ParseEventKind(std::string_view value);
std::optional<std::uint32_t> ParsePid(std::string_view value);
std::optional<std::uint32_t> ParseRunSeconds(std::string_view value);

}  // namespace tarnweld::report
