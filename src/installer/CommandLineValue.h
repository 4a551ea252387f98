#pragma once

#include <cstddef>
#include <string>
#include <string_view>

namespace tarnweld::installer {

// Whether a property's value can go into the command line that starts the program as it
// stands: a quotation mark would end or open an argument of its own, and a control character
// has no place in a command line.
bool FitsCommandLine(std::wstring_view value);

// Windows takes no longer command line, its terminating null included.
inline constexpr std::size_t kCommandLineLimit = 32767;
// The interval of an install that gives none.
inline constexpr std::wstring_view kDefaultInterval = L"2000";
// PROGRAMS separates its names with this character, which no Windows file name holds.
inline constexpr wchar_t kProgramSeparator = L'|';

// The arguments that the installer writes after the program's quoted path, or why it cannot.
struct InstalledArguments {
    std::wstring arguments;  // the interval, then each name in quotation marks
    std::wstring refusal;    // empty when the arguments can be written
};

// From INTERVAL (2000 where empty) and PROGRAMS (names separated by |, the blanks around each
// name dropped, empty names skipped), for a program at a path of this many characters.
InstalledArguments ArgumentsOf(std::wstring_view interval, std::wstring_view programs,
                               std::size_t programPathLength);

}  // namespace tarnweld::installer
