#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnweld {

// What --help or --version asks for when it is the only argument, as every command-line tool
// answers them; none for any other command line, whose first argument is the interval.
std::optional<std::string> ConventionalAnswer(const std::vector<std::string>& arguments);

}  // namespace tarnweld
