#include "report/EntryFields.h"

#include <limits>

#include "events/EventModel.h"

namespace tarnweld::report {
namespace {

using namespace events;

std::optional<std::uint32_t> ParseDecimal(std::string_view value) {
    if (value.empty() || (value.size() > 1 && value.front() == '0')) {
        return std::nullopt;
    }
    std::uint64_t number = 0;
    for (const char c : value) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        number = number * 10 + static_cast<std::uint64_t>(c - '0');
        if (number > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(number);
}

}  // namespace

std::optional<std::string_view> FieldValue(std::string_view data, std::string_view name) {
    if (data.size() <= name.size() || !data.starts_with(name) || data[name.size()] != '=') {
        return std::nullopt;
    }
    return data.substr(name.size() + 1);
}

std::optional<EventKind> ParseEventKind(std::string_view value) {
    if (value == kStartEvent) {
        return EventKind::Start;
    }
    if (value == kStopEvent) {
        return EventKind::Stop;
    }
    return std::nullopt;
}

std::optional<std::uint32_t> ParsePid(std::string_view value) {
    const auto pid = ParseDecimal(value);
    return pid == 0U ? std::nullopt : pid;
}

std::optional<std::uint32_t> ParseRunSeconds(std::string_view value) {
    return ParseDecimal(value);
}

}  // namespace tarnweld::report
