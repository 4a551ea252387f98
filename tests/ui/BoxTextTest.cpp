/*
 * Checks how LaidOutForABox prepares text for a message box that wraps lines by itself. One test
 * sends the program's real Windows help through it, the other a few short texts.
 */
#include "ui/BoxText.h"

#include <gtest/gtest.h>

#include "shell/CommandLineHelp.h"

namespace tarnweld::ui {
namespace {

// Each paragraph and each description has to come out as one long line, with a tab between a term
// and its description. Blank lines between paragraphs stay. The help is compared word for word, so
// a change to its wording has to be made here too.
TEST(BoxText, TheHelpBecomesLinesThatTheBoxWrapsItself) {
    const std::string help = *ConventionalAnswer({"tarnweld.exe", "/?"}, HelpConventions::Windows);
    EXPECT_EQ(LaidOutForABox(help),
              "Usage: tarnweld.exe INTERVAL [PROGRAM.exe ...]\n"
              "Watches the named programs and logs a line when an instance of one starts and one "
              "when it stops, beside the processor count and speed, the memory and the free "
              "space of C: and D:.\n"
              "\n"
              "INTERVAL\tmilliseconds between refreshes, 2000 at least\n"
              "PROGRAM.exe\ta program's file name, the .exe included: notepad.exe, not notepad. "
              "It is the name in the Details tab of Task Manager, compared without regard to "
              "letter case.\n"
              "\n"
              "Example: tarnweld.exe 2000 notepad.exe mspaint.exe\n"
              "\n"
              "The log shows in a window. With TARNWELD_UI=stream set and standard output "
              "redirected (tarnweld.exe 2000 notepad.exe > log.txt), it goes there as lines of "
              "text instead, until Ctrl-C. tarnweld.exe /? shows this text.");
}

TEST(BoxText, ShortTextsKeepTheirLines) {
    const struct {
        const char* text;
        const char* laidOut;
    } cases[] = {
        {"tarnweld 1.0.0\n", "tarnweld 1.0.0"},
        {"", ""},
        {"One.\nTwo.\n\n\n", "One.\nTwo."},
        {"  NAME\n", "NAME"},
    };
    // Line breaks between short sentences survive, while those at the end go, however many there
    // are, and so does the indent before NAME.
    for (const auto& c : cases) {
        EXPECT_EQ(LaidOutForABox(c.text), c.laidOut) << c.text;
    }
}

}  // namespace
}  // namespace tarnweld::ui
