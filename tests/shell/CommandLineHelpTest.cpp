/*
 * ConventionalAnswer is given whole argument lists, program name first, under the POSIX and the
 * Windows conventions. It returns the text to print, or nothing when the arguments are to be taken
 * as ordinary ones. The first test covers what both conventions share, the second where their
 * spellings and help texts part.
 */
#include "shell/CommandLineHelp.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace tarnweld {
namespace {

using Arguments = std::vector<std::string>;

TEST(CommandLineHelp, OnlyAsTheOnlyArgumentDoHelpAndVersionAnswer) {
    for (const HelpConventions conventions : {HelpConventions::Posix, HelpConventions::Windows}) {
        SCOPED_TRACE(conventions == HelpConventions::Windows ? "Windows" : "POSIX");
        EXPECT_TRUE(ConventionalAnswer({"tarnweld", "--help"}, conventions).has_value());
        EXPECT_EQ(ConventionalAnswer({"tarnweld", "--version"}, conventions),
                  "tarnweld " TARNWELD_VERSION "\n");
        // Anywhere else they are an interval (which reads as 0) or a name to watch.
        for (const Arguments& other :
             {Arguments{"tarnweld"}, Arguments{"tarnweld", "2000"},
              Arguments{"tarnweld", "-h", "x"}, Arguments{"tarnweld", "--help", "sshd"},
              Arguments{"tarnweld", "2000", "--version"}, Arguments{"tarnweld", "--HELP"},
              Arguments{"tarnweld", "2000", "/?"}, Arguments{"tarnweld", "/h"}}) {
            // One further argument on either side is enough to turn the answer off, and the
            // spelling is exact, so --HELP is not --help. A lone -h or /? is left to the next
            // test, because the two conventions differ on it.
            EXPECT_EQ(ConventionalAnswer(other, conventions), std::nullopt) << other.back();
        }
    }
}

// Windows users type /? and name programs with their .exe, as Task Manager shows them.
TEST(CommandLineHelp, EachSystemsHelpSpeaksItsOwnWords) {
    // If there were no answer, the empty text would fail the checks below with a message, where
    // reading an empty optional would not.
    const std::string posix =
        ConventionalAnswer({"tarnweld", "--help"}, HelpConventions::Posix).value_or("");
    EXPECT_TRUE(posix.starts_with("Usage: tarnweld INTERVAL [PROGRAM ...]\n")) << posix;
    EXPECT_NE(posix.find("ps -e"), std::string::npos);
    EXPECT_EQ(ConventionalAnswer({"tarnweld", "/?"}, HelpConventions::Posix), std::nullopt);
    // The short form must give the very same text as --help; under Windows that part falls to /?,
    // and -h is an ordinary argument.
    EXPECT_EQ(ConventionalAnswer({"tarnweld", "-h"}, HelpConventions::Posix), posix);
    EXPECT_EQ(ConventionalAnswer({"tarnweld.exe", "-h"}, HelpConventions::Windows), std::nullopt);
    // The POSIX help has to mention all four front ends.
    for (const char* frontEnd : {"window", "terminal", "journal", "stream"}) {
        EXPECT_NE(posix.find(frontEnd), std::string::npos) << frontEnd;
    }

    const std::string windows =
        ConventionalAnswer({"tarnweld.exe", "--help"}, HelpConventions::Windows).value_or("");
    EXPECT_EQ(ConventionalAnswer({"tarnweld.exe", "/?"}, HelpConventions::Windows), windows);
    EXPECT_TRUE(windows.starts_with("Usage: tarnweld.exe INTERVAL [PROGRAM.exe ...]\n")) << windows;
    EXPECT_NE(windows.find("notepad.exe, not notepad"), std::string::npos) << windows;
    EXPECT_NE(windows.find("Task Manager"), std::string::npos) << windows;
    // Words that make no sense to a Windows user must not slip in from the other text; "terminal"
    // is required in the POSIX help and barred here.
    for (const char* posixWord : {"ps -e", "terminal", "tarnweld(1)", "display"}) {
        EXPECT_EQ(windows.find(posixWord), std::string::npos) << posixWord;
    }
}

}  // namespace
}  // namespace tarnweld
