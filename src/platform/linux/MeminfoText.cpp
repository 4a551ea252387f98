/*
 * Turns the text of /proc/meminfo into a platform::MemoryStatus in one pass over its lines.
 * ParseMeminfo cuts out each line, ParseLine splits it into a key and a byte count, and the known
 * keys fill the status or a local. The figures that need two lines, the load and the commit that
 * is left, are worked out after the loop, so the order of the lines does not matter.
 */
#include "platform/linux/MeminfoText.h"

#include <charconv>
#include <cstdint>
#include <limits>

namespace tarnweld::linux_platform {

namespace {

constexpr std::uint64_t kBytesPerKiB = 1024;

struct MeminfoField {
    std::string_view key;
    std::optional<std::uint64_t> bytes;  // none when the value is not a number of bytes
};

// One "Key:   value kB" line; the value is read as KiB.
MeminfoField ParseLine(std::string_view line) {
    const std::size_t colon = line.find(':');
    if (colon == std::string_view::npos) {
        return {};
    }
    std::string_view value = line.substr(colon + 1);
    const std::size_t digits = value.find_first_not_of(' ');
    if (digits == std::string_view::npos) {
        return {line.substr(0, colon), std::nullopt};
    }
    value.remove_prefix(digits);
    std::uint64_t kib = 0;
    // from_chars stops at the first character that is no digit: "16384 kB" gives 16384 and the
    // unit stays unread. A value that starts with no digit is an error.
    const auto [end, error] = std::from_chars(value.data(), value.data() + value.size(), kib);
    // The limit, 2^54 - 1 KiB, is the largest count whose bytes still fit in 64 bits.
    if (error != std::errc() || kib > std::numeric_limits<std::uint64_t>::max() / kBytesPerKiB) {
        return {line.substr(0, colon), std::nullopt};
    }
    return {line.substr(0, colon), kib * kBytesPerKiB};
}

std::uint32_t PercentInUse(std::uint64_t total, std::uint64_t available) {
    // Keeps the division from a zero total and the unsigned subtraction from wrapping.
    if (total == 0 || available >= total) {
        return 0;
    }
    // With a total of 16000 and 4000 available, 12000 * 100 / 16000 gives 75; fractions are cut
    // off.
    const std::uint64_t used = total - available;
    // Beyond some 180 PB the product would wrap; a coarser division is exact enough there.
    return static_cast<std::uint32_t>(used <= std::numeric_limits<std::uint64_t>::max() / 100
                                          ? used * 100 / total
                                          : used / (total / 100));
}

}  // namespace

std::optional<platform::MemoryStatus> ParseMeminfo(std::string_view text) {
    platform::MemoryStatus status;
    std::optional<std::uint64_t> total;
    std::optional<std::uint64_t> available;
    std::uint64_t committed = 0;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const auto [key, read] = ParseLine(text.substr(lineStart, lineEnd - lineStart));
        const std::uint64_t bytes = read.value_or(0);
        if (key == "MemTotal") {
            // Kept as an optional, so that an unreadable figure stays distinct from a real 0.
            total = read;
        } else if (key == "MemAvailable") {
            available = read;
        } else if (key == "SwapTotal") {
            status.totalPageFile = bytes;
        } else if (key == "SwapFree") {
            status.availPageFile = bytes;
        } else if (key == "CommitLimit") {
            status.totalVirtual = bytes;
        } else if (key == "Committed_AS") {
            committed = bytes;
        }
        // Without a final newline lineEnd is the text's size, and this step past it ends the loop.
        lineStart = lineEnd + 1;
    }
    if (!total || !available) {
        return std::nullopt;
    }
    status.totalPhys = *total;
    status.availPhys = *available;
    status.length = sizeof(platform::MemoryStatus);
    status.memoryLoad = PercentInUse(status.totalPhys, status.availPhys);
    // Overcommit can promise more than the limit; nothing is left then.
    status.availVirtual = committed < status.totalVirtual ? status.totalVirtual - committed : 0;
    return status;
}

}  // namespace tarnweld::linux_platform
