#include "platform/linux/ProcStat.h"

#include <string.h>

#include <cstdint>
#include <limits>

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

// The fields after the command name, counted from 0 for the state letter.
constexpr std::size_t kStateField = 0;
constexpr std::size_t kThreadCountField = 17;

// Digits only, no sign or blank; a loop over them is quicker than a general parser, and every
// process's id is read twice a refresh.
std::optional<std::uint32_t> ParseDecimal(std::string_view text) {
    if (text.empty()) {
        return std::nullopt;
    }
    std::uint64_t value = 0;
    for (const char c : text) {
        if (c < '0' || c > '9') {
            return std::nullopt;
        }
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        if (value > std::numeric_limits<std::uint32_t>::max()) {
            return std::nullopt;
        }
    }
    return static_cast<std::uint32_t>(value);
}

// The kernel writes the fields after the command name one blank apart.
std::string_view Field(std::string_view fields, std::size_t index) {
    for (; index > 0; --index) {
        const auto blank = fields.find(' ');
        if (blank == std::string_view::npos) {
            return {};
        }
        fields.remove_prefix(blank + 1);
    }
    return fields.substr(0, fields.find_first_of(" \n"));
}

}  // namespace

std::optional<std::uint32_t> ParseProcessId(std::string_view entryName) {
    return ParseDecimal(entryName);
}

// The last ')' is searched from the end, which the kernel's fields of some 300 bytes follow.
std::optional<StatLine> ParseStat(std::string_view stat) {
    const auto open = stat.find(" (");
    const void* const last = memrchr(stat.data(), ')', stat.size());
    if (open == 0 || open == std::string_view::npos || last == nullptr) {
        return std::nullopt;
    }
    const auto close = static_cast<std::size_t>(static_cast<const char*>(last) - stat.data());
    if (close < open + 2 || !ParseProcessId(stat.substr(0, open))) {
        return std::nullopt;
    }
    const std::string_view afterName = stat.substr(close + 1);
    return StatLine{stat.substr(open + 2, close - open - 2),
                    afterName.starts_with(' ') ? afterName.substr(1) : std::string_view{}};
}

bool HasEnded(const StatLine& stat) {
    if (!HasThreadEnded(stat)) {
        return false;
    }
    if (Field(stat.fields, kStateField) != "Z") {
        return true;
    }
    // A first thread that ended while others of its process run shows as a zombie too; the
    // process counts it among its threads, and is still running.
    const auto threads = ParseDecimal(Field(stat.fields, kThreadCountField));
    return !threads || *threads <= 1;
}

bool HasThreadEnded(const StatLine& stat) {
    const std::string_view state = Field(stat.fields, kStateField);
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
