#include "platform/linux/ProcStat.h"

#include <string.h>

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

// Where the command name ends: at the last ')', searched from the end, where the kernel's
// fields of some 300 bytes follow the name.
std::size_t EndOfName(std::string_view stat) {
    const void* const close = memrchr(stat.data(), ')', stat.size());
    return close != nullptr
               ? static_cast<std::size_t>(static_cast<const char*>(close) - stat.data())
               : std::string_view::npos;
}

// The fields after the command name, counted from 0 for the state letter.
constexpr std::size_t kStateField = 0;
constexpr std::size_t kThreadCountField = 17;

std::optional<std::uint32_t> ParseDecimal(std::string_view text) {
    std::uint32_t value = 0;
    const char* const end = text.data() + text.size();
    const auto [stop, error] = std::from_chars(text.data(), end, value);
    if (text.empty() || error != std::errc{} || stop != end) {
        return std::nullopt;
    }
    return value;
}

// The kernel writes the fields after the command name one blank apart.
std::optional<std::string_view> FieldAfterName(std::string_view stat, std::size_t index) {
    const auto close = EndOfName(stat);
    if (close == std::string_view::npos || close + 2 > stat.size()) {
        return std::nullopt;
    }
    std::string_view rest = stat.substr(close + 2);
    for (; index > 0; --index) {
        const auto blank = rest.find(' ');
        if (blank == std::string_view::npos) {
            return std::nullopt;
        }
        rest.remove_prefix(blank + 1);
    }
    return rest.substr(0, rest.find_first_of(" \n"));
}

}  // namespace

std::optional<std::uint32_t> ParseProcessId(std::string_view entryName) {
    return ParseDecimal(entryName);
}

std::optional<std::string_view> ParseStatName(std::string_view stat) {
    const auto open = stat.find(" (");
    const auto close = EndOfName(stat);
    if (open == 0 || open == std::string_view::npos || close == std::string_view::npos ||
        close < open + 2 || !ParseProcessId(stat.substr(0, open))) {
        return std::nullopt;
    }
    return stat.substr(open + 2, close - open - 2);
}

bool HasEnded(std::string_view stat) {
    if (!HasThreadEnded(stat)) {
        return false;
    }
    if (FieldAfterName(stat, kStateField) != "Z") {
        return true;
    }
    // A first thread that ended while others of its process run shows as a zombie too; the
    // process counts it among its threads, and is still running.
    const auto count = FieldAfterName(stat, kThreadCountField);
    const auto threads = count ? ParseDecimal(*count) : std::nullopt;
    return !threads || *threads <= 1;
}

bool HasThreadEnded(std::string_view stat) {
    const auto state = FieldAfterName(stat, kStateField);
    // "x" is how kernels 2.6.33 to 3.13 wrote a dead task.
    return state == "Z" || state == "X" || state == "x";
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
    // The program as started, or the script's path after its interpreter and perhaps one
    // argument for the interpreter.
    constexpr int kWordsLooked = 3;
    for (int word = 0; word < kWordsLooked && !commandLine.empty(); ++word) {
        const auto end = commandLine.find('\0');
        if (end == 0) {
            break;  // the kernel puts no empty word before a script
        }
        if (const auto name = Extending(cutName, FileName(commandLine.substr(0, end)))) {
            return name;
        }
        if (end == std::string_view::npos) {
            break;
        }
        commandLine.remove_prefix(end + 1);
    }
    return std::nullopt;
}

}  // namespace tarnweld::linux_platform
