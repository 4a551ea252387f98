#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

#include "report/Entry.h"

namespace tarnweld::report {

// The value of one field as the journal hands it over ("NAME=value"), if it is that field.
std::optional<std::string_view> FieldValue(std::string_view data, std::string_view name);

// The values of an entry's fields, read without copying. Each is nullopt when the text is not
// what the monitor writes: one of its event names; a number in decimal without sign, blank or
// leading zero beyond a lone "0" (a pid from 1 to 2^32 - 1; a count of seconds or of
// microseconds in 63 bits; a uid, session or interval in 32 bits); an id of 32 lower-case hex
// digits, not all zero.
std::optional<EntryKind> ParseEntryKind(std::string_view value);
std::optional<std::uint32_t> ParsePid(std::string_view value);
std::optional<std::uint32_t> ParseNumber32(std::string_view value);
std::optional<std::int64_t> ParseNumber63(std::string_view value);
std::optional<Id128> ParseId128(std::string_view value);

}  // namespace tarnweld::report
