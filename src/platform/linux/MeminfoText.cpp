#include "platform/linux/MeminfoText.h"

#include <charconv>
#include <cstdint>

namespace tarnweld::linux_platform {

namespace {

constexpr std::uint64_t kBytesPerKiB = 1024;

struct MeminfoField {
    std::string_view key;
    std::uint64_t bytes = 0;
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
        return {};
    }
    value.remove_prefix(digits);
    std::uint64_t kib = 0;
    std::from_chars(value.data(), value.data() + value.size(), kib);
    return {line.substr(0, colon), kib * kBytesPerKiB};
}

std::uint32_t PercentInUse(std::uint64_t total, std::uint64_t available) {
    if (total == 0 || available >= total) {
        return 0;
    }
    return static_cast<std::uint32_t>((total - available) * 100 / total);
}

}  // namespace

platform::MemoryStatus ParseMeminfo(std::string_view text) {
    platform::MemoryStatus status;
    std::uint64_t committed = 0;
    std::size_t lineStart = 0;
    while (lineStart < text.size()) {
        std::size_t lineEnd = text.find('\n', lineStart);
        if (lineEnd == std::string_view::npos) {
            lineEnd = text.size();
        }
        const auto [key, bytes] = ParseLine(text.substr(lineStart, lineEnd - lineStart));
        if (key == "MemTotal") {
            status.dwTotalPhys = bytes;
        } else if (key == "MemAvailable") {
            status.dwAvailPhys = bytes;
        } else if (key == "SwapTotal") {
            status.dwTotalPageFile = bytes;
        } else if (key == "SwapFree") {
            status.dwAvailPageFile = bytes;
        } else if (key == "CommitLimit") {
            status.dwTotalVirtual = bytes;
        } else if (key == "Committed_AS") {
            committed = bytes;
        }
        lineStart = lineEnd + 1;
    }
    status.dwLength = sizeof(platform::MemoryStatus);
    status.dwMemoryLoad = PercentInUse(status.dwTotalPhys, status.dwAvailPhys);
    // Overcommit can promise more than the limit; nothing is left then.
    status.dwAvailVirtual =
        committed < status.dwTotalVirtual ? status.dwTotalVirtual - committed : 0;
    return status;
}

}  // namespace tarnweld::linux_platform
