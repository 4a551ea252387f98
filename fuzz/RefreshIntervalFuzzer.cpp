// The interval argument of the command line.

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "Require.h"
#include "shell/RefreshInterval.h"

namespace tarnweld::fuzz {
namespace {

// The C library's own reading, which saturates at its wider range; the classic locale's
// blanks are atoi's.
int LibraryReading(const std::string& text) {
    const long long value = std::strtoll(text.c_str(), nullptr, 10);
    return static_cast<int>(std::clamp<long long>(value, INT_MIN, INT_MAX));
}

// The command line split at NULs, as the runtime hands it over.
std::vector<std::string> Arguments(std::string_view text) {
    std::vector<std::string> arguments = {"tarnweld"};
    while (!text.empty()) {
        const std::size_t end = std::min(text.find('\0'), text.size());
        arguments.emplace_back(text.substr(0, end));
        text.remove_prefix(std::min(end + 1, text.size()));
    }
    return arguments;
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld;
    using namespace tarnweld::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);

    const std::string whole(text);
    Require(ParseLeadingInteger(whole) == LibraryReading(whole),
            "the leading integer reads as the C library reads it, saturated to an int");

    const std::vector<std::string> arguments = Arguments(text);
    const int interval = RefreshIntervalFrom(arguments);
    Require(interval >= kMinimumRefreshInterval, "the interval is never below the minimum");
    const int requested = arguments.size() > 1 ? ParseLeadingInteger(arguments[1]) : 0;
    Require(interval == std::max(requested, kMinimumRefreshInterval),
            "the first argument is the interval when it is above the minimum");
    return 0;
}
