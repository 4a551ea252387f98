#include "platform/linux/ProcStat.h"

#include <charconv>

namespace tarnweld::linux_platform {
namespace {

std::string_view FileName(std::string_view path) {
    const auto slash = path.rfind('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

std::optional<std::string_view> Extending(std::string_view cutName, std::string_view name) {
    if (!name.starts_with(cutName)) {
        return std::nullopt;
    }
    return name;
}

}  // namespace

std::optional<std::uint32_t> ParseProcessId(std::string_view entryName) {
    std::uint32_t pid = 0;
    const char* const end = entryName.data() + entryName.size();
    const auto [stop, error] = std::from_chars(entryName.data(), end, pid);
    if (entryName.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return pid;
}

std::optional<std::string_view> ParseStatName(std::string_view stat) {
    const auto open = stat.find(" (");
    const auto close = stat.rfind(')');
    if (open == 0 || open == std::string_view::npos || close == std::string_view::npos ||
        close < open + 2 || !ParseProcessId(stat.substr(0, open))) {
        return std::nullopt;
    }
    return stat.substr(open + 2, close - open - 2);
}

bool IsCutName(std::string_view name) {
    return name.size() == kCutNameLength;
}

std::optional<std::string_view> NameFromExecutable(std::string_view cutName,
                                                   std::string_view exeTarget) {
    // The kernel marks an executable that was replaced on disk, as a package upgrade does to a
    // running program; the mark is not part of its name.
    constexpr std::string_view kDeletedMark = " (deleted)";
    if (exeTarget.ends_with(kDeletedMark)) {
        exeTarget.remove_suffix(kDeletedMark.size());
    }
    return Extending(cutName, FileName(exeTarget));
}

std::optional<std::string_view> NameFromCommandLine(std::string_view cutName,
                                                    std::string_view commandLine) {
    return Extending(cutName, FileName(commandLine.substr(0, commandLine.find('\0'))));
}

}  // namespace tarnweld::linux_platform
