// The --since and --until values of tarnweld-report.

#include <cstddef>
#include <cstdint>
#include <ctime>
#include <string>
#include <string_view>

#include "Require.h"
#include "report/TimeBound.h"

namespace tarnweld::fuzz {
namespace {

// 2026-03-01 10:20:30 UTC.
constexpr report::Seconds kNow = 1772360430;

// What the C library makes of the same text, where it is a date and time of the forms taken.
bool LibraryReading(const std::string& text, report::Seconds& seconds) {
    for (const char* format : {"%Y-%m-%d %H:%M:%S", "%Y-%m-%dT%H:%M:%S", "%Y-%m-%d %H:%M",
                               "%Y-%m-%dT%H:%M", "%Y-%m-%d"}) {
        std::tm fields{};
        const char* end = strptime(text.c_str(), format, &fields);
        if (end != nullptr && (*end == '\0' || (end[0] == 'Z' && end[1] == '\0'))) {
            seconds = static_cast<report::Seconds>(timegm(&fields));
            return true;
        }
    }
    return false;
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld;
    using namespace tarnweld::fuzz;
    const std::string text(reinterpret_cast<const char*>(data), size);
    const report::TimeZone utc(false);
    const auto bound = report::ParseTimeBound(text, kNow, utc);
    if (!bound) {
        return 0;
    }
    Require(utc.DayStart(*bound) <= *bound && *bound < utc.NextDayStart(*bound),
            "a bound lies in its own day");
    if (text == "today" || text == "yesterday" || text == "tomorrow") {
        Require(*bound == utc.DayStart(*bound), "a day's bound is its midnight");
        return 0;
    }
    report::Seconds library = 0;
    // Four-digit years only: the C library reads "26-03-01" as the year 26.
    const bool fourDigitYear =
        text.size() > 4 && text[4] == '-' && text.find_first_not_of("0123456789") == 4;
    if (fourDigitYear && LibraryReading(text, library)) {
        Require(library == *bound, "a date and time reads as the C library reads it");
        Require(utc.DateText(*bound) == text.substr(0, 10), "the bound is on the date written");
    }
    return 0;
}
