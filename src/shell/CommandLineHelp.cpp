/*
 * Holds the help texts and picks the answer to a command line that only asks for help or the
 * version. ConventionalAnswer returns the text and prints nothing, so the caller decides where it
 * is shown. The conventions choose both the words that ask for help and the text that answers
 * them.
 */
#include "shell/CommandLineHelp.h"

namespace tarnweld {

namespace {

// Both help texts state the minimum of 2000 milliseconds, which nothing here enforces, so a new
// limit has to be written into each.
constexpr const char* kPosixHelp =
    "Usage: tarnweld INTERVAL [PROGRAM ...]\n"
    "Watches the named programs and logs a line when an instance of one starts and one when it\n"
    "stops, beside the processor count and speed, the memory and the free space of C: and D:.\n"
    "\n"
    "  INTERVAL  milliseconds between refreshes, 2000 at least\n"
    "  PROGRAM   a process name as ps -e shows it, compared without regard to letter case;\n"
    "            a name ps -e shows cut at 15 bytes matches cut or whole\n"
    "\n"
    "The log shows in a window where a display answers, in the terminal where standard output\n"
    "is one, and as plain lines on standard output otherwise; TARNWELD_UI=window, terminal,\n"
    "journal or stream chooses (journal: each start and stop as a systemd journal entry with\n"
    "its fields). See tarnweld(1).\n";

constexpr const char* kWindowsHelp =
    "Usage: tarnweld.exe INTERVAL [PROGRAM.exe ...]\n"
    "Watches the named programs and logs a line when an instance of one starts and one when it\n"
    "stops, beside the processor count and speed, the memory and the free space of C: and D:.\n"
    "\n"
    "  INTERVAL     milliseconds between refreshes, 2000 at least\n"
    "  PROGRAM.exe  a program's file name, the .exe included: notepad.exe, not notepad.\n"
    "               It is the name in the Details tab of Task Manager, compared without\n"
    "               regard to letter case.\n"
    "\n"
    "Example: tarnweld.exe 2000 notepad.exe mspaint.exe\n"
    "\n"
    "The log shows in a window. With TARNWELD_UI=stream set and standard output redirected\n"
    "(tarnweld.exe 2000 notepad.exe > log.txt), it goes there as lines of text instead, until\n"
    "Ctrl-C. tarnweld.exe /? shows this text.\n";

// The short forms do not cross over: -h is no request under the Windows conventions, nor /? under
// the others.
bool AsksForHelp(const std::string& argument, HelpConventions conventions) {
    if (conventions == HelpConventions::Windows) {
        return argument == "--help" || argument == "/?";
    }
    return argument == "--help" || argument == "-h";
}

}  // namespace

std::optional<std::string> ConventionalAnswer(const std::vector<std::string>& arguments,
                                              HelpConventions conventions) {
    // The program's own name is the first element, so 2 means exactly one argument: "tarnweld
    // --help x" gets no answer here.
    if (arguments.size() != 2) {
        return std::nullopt;
    }
    if (AsksForHelp(arguments[1], conventions)) {
        return conventions == HelpConventions::Windows ? kWindowsHelp : kPosixHelp;
    }
    if (arguments[1] == "--version") {
        // The std::string stands first because + cannot join two plain character pointers.
        return std::string("tarnweld ") + TARNWELD_VERSION + '\n';
    }
    return std::nullopt;
}

}  // namespace tarnweld
