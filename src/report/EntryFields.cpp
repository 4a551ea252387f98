/*
 * Turns the text of an entry's fields into checked values. FieldValue cuts the value out of a
 * field, and the parsers accept one exact spelling of it, giving nullopt for anything else. The
 * number parsers share ParseDecimal and differ in their upper limit.
 */
#include "report/EntryFields.h"

#include <algorithm>
#include <limits>

#include "events/EventModel.h"

namespace tarnweld::report {
namespace {

using namespace events;

std::optional<std::uint64_t> ParseDecimal(std::string_view value, std::uint64_t most) {
    if (value.empty() || (value.size() > 1 && value.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : value) {
        const auto digit = static_cast<std::uint64_t>(c - '0');
        // Tests before multiplying, so number never passes most or wraps. With most 4294967295 and
        // number 429496729, a digit 5 is taken, since (most - 5) / 10 is 429496729, but a 6 gives
        // 429496728 and is refused.
        if (c < '0' || c > '9' || number > (most - digit) / 10) {
            return std::nullopt;
        }
        number = number * 10 + digit;
    }
    return number;
}

int HexDigit(char c) {
    if (c >= '0' && c <= '9') {
        return c - '0';
    }
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

}  // namespace

// The size test also keeps the index inside data. For the name PID, "PID=42" gives "42" and "PID="
// gives an empty value, not nullopt.
std::optional<std::string_view> FieldValue(std::string_view data, std::string_view name) {
    // The '=' first: it turns most other fields away without comparing their names.
    if (data.size() <= name.size() || data[name.size()] != '=' || !data.starts_with(name)) {
        return std::nullopt;
    }
    return data.substr(name.size() + 1);
}

std::optional<EntryKind> ParseEntryKind(std::string_view value) {
    static constexpr std::pair<std::string_view, EntryKind> kKinds[] = {
        {kStartEvent, EntryKind::Start},         {kStopEvent, EntryKind::Stop},
        {kWatchEvent, EntryKind::Watch},         {kCheckpointEvent, EntryKind::Checkpoint},
        {kUnwatchedEvent, EntryKind::Unwatched}, {kEndEvent, EntryKind::End}};
    for (const auto& [name, kind] : kKinds) {
        if (value == name) {
            return kind;
        }
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ParseNumber32(std::string_view value) {
    const auto number = ParseDecimal(value, std::numeric_limits<std::uint32_t>::max());
    return number ? std::optional(static_cast<std::uint32_t>(*number)) : std::nullopt;
}

std::optional<std::uint32_t> ParsePid(std::string_view value) {
    const auto pid = ParseNumber32(value);
    // An empty optional does not equal 0, so a failed parse passes through as nullopt.
    return pid == 0U ? std::nullopt : pid;
}

std::optional<std::int64_t> ParseNumber63(std::string_view value) {
    // The signed maximum as limit keeps the cast below from turning negative.
    const auto number = ParseDecimal(value, std::numeric_limits<std::int64_t>::max());
    return number ? std::optional(static_cast<std::int64_t>(*number)) : std::nullopt;
}

std::optional<Id128> ParseId128(std::string_view value) {
    Id128 id{};
    if (value.size() != 2 * id.size()) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < id.size(); ++i) {
        const int high = HexDigit(value[2 * i]);
        const int low = HexDigit(value[2 * i + 1]);
        if (high < 0 || low < 0) {
            return std::nullopt;
        }
        // For example, "a7" gives 10 * 16 + 7 = 167.
        id[i] = static_cast<std::uint8_t>(high * 16 + low);
    }
    // All zeros is how an Entry marks an id that was not given, so it cannot count as one.
    if (std::all_of(id.begin(), id.end(), [](std::uint8_t byte) { return byte == 0; })) {
        return std::nullopt;
    }
    return id;
}

}  // namespace tarnweld::report
