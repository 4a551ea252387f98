/*
 * Scales a byte count down by 1024 until it is at most 1000, counting the steps to pick the unit.
 */
#include "system/FormatByteCount.h"

#include <array>
#include <locale>
#include <sstream>
#include <string_view>

namespace tarnweld {

namespace {

constexpr std::array<std::string_view, 5> kSuffixes = {" bytes", " KB", " MB", " GB", " TB"};
constexpr double kThreshold = 1000.0;
constexpr double kOneOver1024 = 0.0009765625;

}  // namespace

std::string FormatByteCount(const std::int64_t& bytes, const int& decimals) {
    auto value = static_cast<double>(bytes);
    std::size_t scale = 0;
    // 1,234,567 becomes 1205.63, then 1.18 at scale 2, hence MB. Exactly 1000 stays in bytes, and
    // 1001 already reads "0.98 KB".
    while (value > kThreshold) {
        value *= kOneOver1024;
        ++scale;
    }

    std::ostringstream text;
    text.imbue(std::locale::classic());  // a full stop and no grouping, whatever the user set
    text.setf(std::ios::fixed, std::ios::floatfield);
    text.precision(decimals);
    text << value;
    // From scale 5 on the table has no entry, so the number stands alone.
    if (scale < kSuffixes.size()) {
        text << kSuffixes[scale];
    }
    return std::move(text).str();
}

}  // namespace tarnweld
