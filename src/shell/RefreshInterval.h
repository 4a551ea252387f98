#pragma once

#include <string>
#include <vector>

namespace tarnweld {

inline constexpr int kMinimumRefreshInterval = 2000;

// The integer at the start of a text, read as atoi reads it, saturating beyond the int range.
int ParseLeadingInteger(const std::string& text);

// Whether the text starts with a number as ParseLeadingInteger reads one: blanks and a sign may
// come first, then a digit.
bool StartsWithNumber(const std::string& text);

// Milliseconds between refreshes from the command line (element 0 the program).
int RefreshIntervalFrom(const std::vector<std::string>& arguments);

}  // namespace tarnweld
