#include "shell/CommandLineHelp.h"

namespace tarnweld {

namespace {

constexpr const char* kHelp =
    "Usage: tarnweld INTERVAL [PROGRAM ...]\n"
    "Watches the named programs and logs a line when an instance of one starts and one when it\n"
    "stops, beside the processor count and speed, the memory and the free space of C: and D:.\n"
    "\n"
    "  INTERVAL  milliseconds between refreshes, 2000 at least\n"
    "  PROGRAM   a process name as ps -e shows it, compared without regard to letter case\n"
    "\n"
    "The log shows in a window where a display answers, in the terminal where standard output\n"
    "is one, and as plain lines on standard output otherwise; TARNWELD_UI=window, terminal or\n"
    "stream chooses. See tarnweld(1).\n";

}  // namespace

std::optional<std::string> ConventionalAnswer(const std::vector<std::string>& arguments) {
    if (arguments.size() != 2) {
        return std::nullopt;
    }
    if (arguments[1] == "--help") {
        return kHelp;
    }
    if (arguments[1] == "--version") {
        return std::string("tarnweld ") + TARNWELD_VERSION + '\n';
    }
    return std::nullopt;
}

}  // namespace tarnweld
