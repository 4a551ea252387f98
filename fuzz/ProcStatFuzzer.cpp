// The stat line of a process and the names that complete a command name the kernel cut short.

#include <fuzzer/FuzzedDataProvider.h>

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "Require.h"
#include "platform/linux/ProcStat.h"

namespace tarnweld::fuzz {
namespace {

using namespace linux_platform;

constexpr std::string_view kDeletedMark = " (deleted)";

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// A directory name is a process id exactly when it is a decimal number that fits in 32 bits.
void CheckProcessId(std::string_view name) {
    std::uint64_t value = 0;
    bool fits = !name.empty();
    for (const char c : name) {
        fits = fits && IsDigit(c);
        if (fits) {
            value = value * 10 + static_cast<std::uint64_t>(c - '0');
            fits = value <= std::numeric_limits<std::uint32_t>::max();
        }
    }
    const auto pid = ParseProcessId(name);
    Require(pid.has_value() == fits, "a process id is exactly a 32-bit decimal number");
    Require(!pid || *pid == value, "a process id reads as its digits");
}

// Any line: a name comes only from a line that starts with a process id, and it is what lies
// between the first " (" and the last ')'.
void CheckStatName(std::string_view stat) {
    const auto line = ParseStat(stat);
    if (!line) {
        return;
    }
    const std::size_t open = stat.find(" (");
    const std::size_t close = stat.rfind(')');
    Require(open != std::string_view::npos && close != std::string_view::npos && close > open,
            "a parsed name is enclosed in \" (\" and ')'");
    Require(ParseProcessId(stat.substr(0, open)).has_value(), "a parsed name follows a process id");
    Require(line->name == stat.substr(open + 2, close - open - 2),
            "the name lies between the first \" (\" and the last ')'");
}

// The fields after the name as the kernel writes them: a state letter and numbers, never a
// parenthesis.
std::string StatTail(FuzzedDataProvider& input) {
    constexpr std::string_view kStates = "RSDZTtXxKWPI";
    std::string tail = " ";
    tail += kStates[input.ConsumeIntegralInRange<std::size_t>(0, kStates.size() - 1)];
    const auto fields = input.ConsumeIntegralInRange<int>(0, 50);
    for (int i = 0; i < fields; ++i) {
        tail += ' ' + std::to_string(input.ConsumeIntegral<std::int64_t>());
    }
    if (input.ConsumeBool()) {
        tail += '\n';
    }
    return tail;
}

// A name of any characters, parentheses, newlines and NULs included, comes back whole.
void CheckStatRoundTrip(FuzzedDataProvider& input) {
    const auto pid = input.ConsumeIntegral<std::uint32_t>();
    const std::string name = input.ConsumeRandomLengthString(64);
    const std::string tail = StatTail(input);
    const std::string stat = std::to_string(pid) + " (" + name + ")" + tail;
    const auto parsed = ParseStat(stat);
    const std::string plainStat = "1 (name)" + tail;
    const auto plain = ParseStat(plainStat);
    Require(parsed.has_value() && parsed->name == name, "a written name reads back whole");
    Require(plain.has_value() && HasEnded(*parsed) == HasEnded(*plain),
            "whether a process has ended does not depend on its name");
    Require(ParseProcessId(std::to_string(pid)) == pid, "a written process id reads back");
}

// What completes a cut name is a file name that begins with it.
void CheckCompletion(std::string_view cut, std::optional<std::string_view> full,
                     std::string_view source) {
    if (!full) {
        return;
    }
    Require(full->starts_with(cut), "a completed name begins with the cut name");
    Require(full->find('/') == std::string_view::npos, "a completed name is a file name");
    Require(source.find(*full) != std::string_view::npos, "a completed name comes from its source");
}

std::string TextWithout(FuzzedDataProvider& input, std::string_view excluded) {
    std::string text = input.ConsumeRandomLengthString(40);
    std::erase_if(text, [excluded](char c) { return excluded.find(c) != std::string_view::npos; });
    return text;
}

// The full name is found behind any directory, with or without the mark of a replaced
// executable, and in the first word of any command line.
void CheckCompletionRoundTrip(FuzzedDataProvider& input) {
    using namespace std::string_view_literals;
    const std::string directory = TextWithout(input, "\0"sv);
    const std::string name = TextWithout(input, "/\0"sv);
    const std::string_view cut = std::string_view(name).substr(0, kCutNameLength);

    if (!name.ends_with(kDeletedMark)) {
        const std::string target =
            directory + "/" + name + (input.ConsumeBool() ? std::string(kDeletedMark) : "");
        Require(NameFromExecutable(cut, target) == name, "an executable's file name completes");
    }
    const std::string path = input.ConsumeBool() ? directory + "/" + name : name;
    const std::string commandLine = path + '\0' + input.ConsumeRandomLengthString(40);
    // An empty first word names no command, and the words after it are not looked at.
    Require(path.empty() || NameFromCommandLine(cut, commandLine) == name,
            "a command's file name completes");
}

}  // namespace
}  // namespace tarnweld::fuzz

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld::fuzz;
    const std::string_view text(reinterpret_cast<const char*>(data), size);
    CheckProcessId(text);
    CheckStatName(text);

    // The first 15 characters stand for a cut name, the rest for a path or a command line.
    const std::string_view cut = text.substr(0, std::min(size, kCutNameLength));
    const std::string_view rest = text.substr(cut.size());
    CheckCompletion(cut, NameFromExecutable(cut, rest), rest);
    const auto fromCommandLine = NameFromCommandLine(cut, rest);
    CheckCompletion(cut, fromCommandLine, rest);
    Require(!fromCommandLine || fromCommandLine->find('\0') == std::string_view::npos,
            "a name from the command line is its first word");

    FuzzedDataProvider input(data, size);
    CheckStatRoundTrip(input);
    CheckCompletionRoundTrip(input);
    return 0;
}
