#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnweld {

// Whose words the help speaks, and whether /? asks for it as --help does.
enum class HelpConventions { Posix, Windows };

#ifdef _WIN32
inline constexpr HelpConventions kNativeHelpConventions = HelpConventions::Windows;
#else
inline constexpr HelpConventions kNativeHelpConventions = HelpConventions::Posix;
#endif

// What --help or --version asks for when it is the only argument, as every command-line tool
// answers them; none for any other command line, whose first argument is the interval.
std::optional<std::string> ConventionalAnswer(const std::vector<std::string>& arguments,
                                              HelpConventions conventions = kNativeHelpConventions);

}  // namespace tarnweld
