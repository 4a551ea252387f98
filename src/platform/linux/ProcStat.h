#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnweld::linux_platform {

// The kernel keeps the first 15 characters of a command name; a name of exactly this length
// may have been cut.
inline constexpr std::size_t kCutNameLength = 15;

// The process id that a directory entry of the proc file system names, if it names one.
std::optional<std::uint32_t> ParseProcessId(std::string_view entryName);

// A stat line "PID (NAME) STATE ..." cut at its command name.
struct StatLine {
    std::string_view name;
    std::string_view fields;  // after the name, from the state letter on
};

// The command name is everything from the first " (" to the last ')', since the name itself
// may hold any character, parentheses and newlines included.
std::optional<StatLine> ParseStat(std::string_view stat);

// Whether a stat line is of a process that has ended: a zombie its parent has not reaped yet,
// or one being torn down.
bool HasEnded(const StatLine& stat);

// Whether the thread a stat line is of has ended, whatever the other threads of its process do.
bool HasThreadEnded(const StatLine& stat);

bool IsCutName(std::string_view name);

// The file name of the executable when it begins with the cut name.
std::optional<std::string_view> NameFromExecutable(std::string_view cutName,
                                                   std::string_view exeTarget);

// The file name of the first of the first three words of a NUL-separated command line that
// begins with the cut name: the program as it was started (a link to a multi-call program), or
// a script the kernel started through its "#!" line, which puts the interpreter and perhaps one
// argument for it before the script's path.
std::optional<std::string_view> NameFromCommandLine(std::string_view cutName,
                                                    std::string_view commandLine);

}  // namespace tarnweld::linux_platform
