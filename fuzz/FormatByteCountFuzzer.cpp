// Byte-count texts for any 64-bit count and 0 to 20 decimals.

#include <array>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "Require.h"
#include "system/FormatByteCount.h"

namespace tarnweld::fuzz {
namespace {

constexpr std::array<std::string_view, 5> kSuffixes = {" bytes", " KB", " MB", " GB", " TB"};
constexpr int kMostDecimals = 20;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

std::size_t LeadingDigits(std::string_view text) {
    std::size_t count = 0;
    while (count < text.size() && IsDigit(text[count])) {
        ++count;
    }
    return count;
}

struct Shape {
    std::string_view number;
    int scale;  // -1 when no suffix follows, which stands for scale 5 and above
};

// An optional minus, digits, a full stop and exactly `decimals` digits when decimals > 0, then
// a known suffix or none.
Shape ShapeOf(std::string_view text, int decimals, bool negative) {
    std::size_t length = negative && text.starts_with('-') ? 1 : 0;
    const std::size_t whole = LeadingDigits(text.substr(length));
    Require(whole > 0, "the number has an integer part");
    length += whole;
    if (decimals > 0) {
        Require(length < text.size() && text[length] == '.', "a full stop precedes the decimals");
        ++length;
        Require(LeadingDigits(text.substr(length)) == static_cast<std::size_t>(decimals),
                "exactly the decimals asked for");
        length += static_cast<std::size_t>(decimals);
    }
    const std::string_view suffix = text.substr(length);
    for (std::size_t scale = 0; scale < kSuffixes.size(); ++scale) {
        if (suffix == kSuffixes[scale]) {
            return {text.substr(0, length), static_cast<int>(scale)};
        }
    }
    Require(suffix.empty(), "the suffix is a known unit or nothing");
    return {text.substr(0, length), -1};
}

// The scale the rule calls for: divisions by 1024 while the value is above 1000. Dividing a
// double by powers of two is exact, so this is the true quotient.
int ScaleOf(double bytes) {
    int scale = 0;
    while (std::ldexp(bytes, -10 * scale) > 1000.0) {
        ++scale;
    }
    return scale;
}

void CheckText(std::int64_t bytes, int decimals) {
    const std::string text = FormatByteCount(bytes, decimals);
    const Shape shape = ShapeOf(text, decimals, bytes < 0);

    const auto exact = static_cast<double>(bytes);
    const int scale = ScaleOf(exact);
    Require(shape.scale == (scale < static_cast<int>(kSuffixes.size()) ? scale : -1),
            "the unit is that of the scale reached");
    const double scaled = std::ldexp(exact, -10 * scale);
    const double shown = std::strtod(std::string(shape.number).c_str(), nullptr);
    Require(bytes < 0 || shown <= 1000.0, "the integer part never exceeds 1000");
    const double rounding = 0.5 * std::pow(10.0, -decimals) + std::abs(scaled) * 1e-15;
    Require(std::abs(shown - scaled) <= rounding, "the number is the scaled count, rounded");
}

}  // namespace
}  // namespace tarnweld::fuzz

// The first eight bytes are the count, least significant first; the ninth picks the decimals.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    constexpr std::size_t kCountBytes = 8;
    if (size <= kCountBytes) {
        return 0;
    }
    std::uint64_t count = 0;
    for (std::size_t i = kCountBytes; i-- > 0;) {
        count = count << 8 | data[i];
    }
    CheckText(static_cast<std::int64_t>(count), data[kCountBytes] % (kMostDecimals + 1));
    return 0;
}
