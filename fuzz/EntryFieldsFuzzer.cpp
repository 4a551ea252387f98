// The fields of a journal entry as tarnweld-report reads them: any bytes, from any writer.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "Require.h"
#include "events/EventModel.h"
#include "report/EntryFields.h"

namespace tarnweld::fuzz {
namespace {

using namespace events;

// Decimal as the monitor writes it: digits, no leading zero, at most the largest value.
bool IsCanonical(std::string_view text, unsigned long long largest) {
    // The order of the tests matters: front() needs a non-empty text, and std::stoull runs only on
    // digits. At most 19 digits always fit in 64 unsigned bits, so it cannot throw. "0" is
    // canonical, "07" is not.
    return !text.empty() && text.size() <= 19 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; }) &&
           (text.size() == 1 || text.front() != '0') && std::stoull(std::string(text)) <= largest;
}

void CheckValue(std::string_view value) {
    const auto seconds = report::ParseNumber63(value);
    Require(seconds.has_value() == IsCanonical(value, 0x7FFFFFFFFFFFFFFFULL),
            "a count of seconds is read exactly when the monitor could have written it");
    // Rules out a second spelling of the same number, such as "+5" or "007".
    Require(!seconds || std::to_string(*seconds) == value, "a count reads back as written");
    const auto pid = report::ParsePid(value);
    // 4294967295 is the largest pid accepted; 4294967296 and 0 are refused.
    Require(pid.has_value() == (IsCanonical(value, 0xFFFFFFFFULL) && value != "0"),
            "a pid is read exactly when it is a number the monitor could have written");
    const auto kind = report::ParseEntryKind(value);
    Require(kind.has_value() == (value == kStartEvent || value == kStopEvent ||
                                 value == kWatchEvent || value == kCheckpointEvent ||
                                 value == kUnwatchedEvent || value == kEndEvent),
            "only the monitor's events are events");
    const auto id = report::ParseId128(value);
    // Tested in one direction only: an accepted id must have this shape, but a text of this shape
    // may still be refused.
    Require(!id || (value.size() == 32 &&
                    value.find_first_not_of("0123456789abcdef") == std::string_view::npos),
            "an id is 32 lower-case hex digits");
}

}  // namespace
}  // namespace tarnweld::fuzz

// The input is the data of one entry's fields, split at NULs.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld;
    using namespace tarnweld::fuzz;
    using namespace tarnweld::events;
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    while (!rest.empty()) {
        // Without a further NUL, find returns npos and the minimum takes all that is left, so the
        // last field needs no terminator.
        const std::size_t end = std::min(rest.find('\0'), rest.size());
        const std::string_view field = rest.substr(0, end);
        // Drops the field and its NUL, at least one byte each pass, so the loop ends. The minimum
        // keeps remove_prefix within the view when no NUL follows. "a", NUL, "b" gives the fields
        // "a" and "b"; two NULs in a row give an empty field.
        rest.remove_prefix(std::min(end + 1, rest.size()));
        // The whole field is tried as a value too, so the parsers also see bytes that follow no
        // known name.
        CheckValue(field);
        for (const std::string_view name :
             {kEventField, kProgramField, kPidField, kComputerField, kRunSecondsField, kTimeField,
              kMonitorField, kProcessStartField}) {
            const auto value = report::FieldValue(field, name);
            // The size is compared first, which keeps the index of the equals sign in range. A
            // name followed by "=" alone has an empty value, not a missing one.
            Require(value.has_value() == (field.size() > name.size() && field.starts_with(name) &&
                                          field[name.size()] == '='),
                    "a field is its name, an equals sign and the value");
            if (value) {
                Require(value->data() == field.data() + name.size() + 1,
                        "the value is read in place");
                CheckValue(*value);
            }
        }
    }
    return 0;
}
