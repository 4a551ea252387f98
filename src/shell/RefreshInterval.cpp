/*
 * Reads the refresh interval from the command line and always comes to a usable value: text
 * without leading digits counts as 0, and whatever lies below the minimum becomes the minimum. One
 * helper skips blanks and a sign, so ParseLeadingInteger and StartsWithNumber agree on where the
 * digits must begin.
 */
#include "shell/RefreshInterval.h"

#include <algorithm>
#include <climits>
#include <cstdint>

namespace tarnweld {

namespace {

bool IsBlank(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// Past the blanks and the sign that may come before the digits.
std::string::const_iterator PastBlanksAndSign(const std::string& text) {
    auto it = text.begin();
    while (it != text.end() && IsBlank(*it)) {
        ++it;
    }
    if (it != text.end() && (*it == '+' || *it == '-')) {
        ++it;
    }
    return it;
}

}  // namespace

int ParseLeadingInteger(const std::string& text) {
    auto it = PastBlanksAndSign(text);
    // The first test keeps it - 1 inside the text when nothing was skipped.
    const bool negative = it != text.begin() && *(it - 1) == '-';
    // One past INT_MAX so that INT_MIN still fits; anything beyond saturates.
    constexpr std::int64_t kLimit = std::int64_t{INT_MAX} + 1;
    std::int64_t magnitude = 0;
    for (; it != text.end() && IsDigit(*it); ++it) {
        // Capping at every digit keeps the 64-bit product from overflowing, however many digits
        // follow.
        magnitude = std::min(magnitude * 10 + (*it - '0'), kLimit);
    }
    const std::int64_t value = negative ? -magnitude : magnitude;
    return static_cast<int>(std::clamp<std::int64_t>(value, INT_MIN, INT_MAX));
}

bool StartsWithNumber(const std::string& text) {
    const auto it = PastBlanksAndSign(text);
    return it != text.end() && IsDigit(*it);
}

int RefreshIntervalFrom(const std::vector<std::string>& arguments) {
    if (arguments.size() < 2) {
        return kMinimumRefreshInterval;
    }
    const int requested = ParseLeadingInteger(arguments[1]);
    // "500" and "abc" both give 2000, while "5000" gives 5000.
    return requested > kMinimumRefreshInterval ? requested : kMinimumRefreshInterval;
}

}  // namespace tarnweld
