/*
 * Turns the kernel's text for a processor's speed into whole megahertz. Both parsers cut out a
 * line, trim it and pass the number to LeadingNumber, so missing digits or a value too large for
 * its type end as no result, not as zero.
 */
#include "platform/linux/RecordedSpeed.h"

#include <charconv>
#include <limits>

namespace tarnweld::linux_platform {

namespace {

constexpr std::string_view kBlanks = " \t";

std::string_view Trim(std::string_view text) {
    const auto first = text.find_first_not_of(kBlanks);
    if (first == std::string_view::npos) {
        return {};
    }
    // The first search found a character, so the last one does too: for " 12\t" they give 1 and 2,
    // hence a length of 2.
    return text.substr(first, text.find_last_not_of(kBlanks) - first + 1);
}

// The leading decimal digits of text, when there are any and they fit; with wholeText, only
// when nothing follows them.
template <typename Number>
std::optional<Number> LeadingNumber(std::string_view text, bool wholeText = false) {
    Number value{};
    const char* const textEnd = text.data() + text.size();
    const auto [end, error] = std::from_chars(text.data(), textEnd, value);
    if (error != std::errc{} || (wholeText && end != textEnd)) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

std::optional<std::uint32_t> MegahertzFromKilohertzText(std::string_view text) {
    const auto kilohertz =
        LeadingNumber<std::uint64_t>(Trim(text.substr(0, text.find('\n'))), true);
    if (!kilohertz) {
        return std::nullopt;
    }
    const std::uint64_t megahertz = *kilohertz / 1000;
    // Checked before the cast, which would silently drop the high bits.
    if (megahertz > std::numeric_limits<std::uint32_t>::max()) {
        return std::nullopt;
    }
    return static_cast<std::uint32_t>(megahertz);
}

std::optional<std::uint32_t> MegahertzFromCpuinfo(std::string_view text) {
    std::optional<std::uint32_t> processor;
    while (!text.empty()) {
        const auto lineEnd = text.find('\n');
        const std::string_view line = text.substr(0, lineEnd);
        // The last line may have no newline; the rest is then dropped whole, which ends the loop.
        text.remove_prefix(lineEnd == std::string_view::npos ? text.size() : lineEnd + 1);

        const auto colon = line.find(':');
        if (colon == std::string_view::npos) {
            continue;
        }
        const std::string_view key = Trim(line.substr(0, colon));
        const std::string_view value = Trim(line.substr(colon + 1));
        if (key == "processor") {
            // An unreadable number clears the processor, so a speed that follows is not credited
            // to processor 0.
            processor = LeadingNumber<std::uint32_t>(value);
        } else if (key == "cpu MHz" && processor == 0U) {
            // Reading stops at the decimal point: "2399.998" gives 2399.
            return LeadingNumber<std::uint32_t>(value);
        }
    }
    return std::nullopt;
}

}  // namespace tarnweld::linux_platform
