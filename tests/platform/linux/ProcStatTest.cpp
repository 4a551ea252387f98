/*
 * Checks how process names and states are read from the text that /proc gives. ParseStat splits a
 * stat line at the last closing parenthesis, and HasEnded judges the result by its state letter
 * and thread count. Because the kernel cuts long names short, NameFromExecutable and
 * NameFromCommandLine look for the full name in the executable's path or the command line, and
 * accept a file name that begins with the cut one. ParseProcessId turns a folder name into a pid.
 * The tests work on strings alone and need no running process.
 */
#include "platform/linux/ProcStat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace tarnweld::linux_platform {
namespace {

using namespace std::string_view_literals;

// An empty optional means that no name is found, which differs from an empty name: "42 () S 1" is
// a valid line whose name is "".
struct Case {
    std::string_view input;
    std::optional<std::string_view> expected;
};

TEST(ParseStat, TakesEverythingUpToTheLastClosingParenthesis) {
    // A process may choose its name freely, with parentheses, line breaks or escape codes in it,
    // so the first ")" proves nothing: "42 (a) b) S" has the name "a) b". The sv suffix keeps the
    // text after a nul, where a plain literal would end.
    const Case cases[] = {
        {"1 (systemd) S 0 1 1 0 -1 4194560", "systemd"},
        {"42 (a) b) S 1 42", "a) b"},
        {"42 (x (y) S 1", "x (y"},
        {"42 ()) R 1", ")"},
        {"42 (two\nlines) S 1", "two\nlines"},
        {"42 (tab\there) S 1", "tab\there"},
        {"42 (\x1b[31mred\x1b[0m) S 1", "\x1b[31mred\x1b[0m"},
        {"42 () S 1", ""},
        {"42 (Web Content) S 1\n", "Web Content"},
        {"42 (nul\0inside) S 1"sv, "nul\0inside"sv},
    };
    for (const Case& c : cases) {
        const auto line = ParseStat(c.input);
        ASSERT_TRUE(line) << c.input;
        EXPECT_EQ(line->name, c.expected) << c.input;
    }
}

TEST(ParseStat, RejectsLinesOfAnotherShape) {
    // The shape is digits from the very first character, one space, then an opening parenthesis
    // with a closing one somewhere after it. In "42 )( S" both are there but in the wrong order.
    for (const std::string_view line :
         {""sv, "42"sv, "42 (bash"sv, "42 bash) S"sv, "(bash) S 1"sv, "abc (bash) S"sv,
          "42(bash) S"sv, " 42 (bash) S"sv, "42 )( S"sv}) {
        EXPECT_FALSE(ParseStat(line)) << line;
    }
}

// A stat line as the kernel writes it, from the state letter to the thread count and on.
std::string StatLine(std::string_view name, std::string_view state, std::string_view threads) {
    // The state is field 3 of the line. Sixteen values follow it, so that the thread count lands
    // in field 20, where the kernel puts it; adding or removing one would make HasEnded read
    // another number.
    return "42 (" + std::string(name) + ") " + std::string(state) +
           " 1 42 42 0 -1 4194560 93 0 0 0 0 0 0 0 20 0 " + std::string(threads) +
           " 0 1234 5730304 120 18446744073709551615\n";
}

// A count that is missing or unreadable does not keep a zombie alive; a readable count above one
// does. A line without a state letter counts as not ended. Names such as ") Z (" show that the
// letter is taken after the last parenthesis.
TEST(HasEnded, ZombiesAndDeadTasksHaveEndedOtherStatesHaveNot) {
    const struct {
        std::string line;
        bool ended;
    } cases[] = {
        {StatLine("sleep", "Z", "1"), true},
        {StatLine("sleep", "X", "1"), true},
        {StatLine("sleep", "x", "1"), true},
        // The first thread ended, another still runs.
        {StatLine("server", "Z", "2"), false},
        {StatLine("server", "Z", "not-a-count"), true},
        {"42 (sleep) Z 1 42\n", true},
        {"42 (sleep) Z", true},
        {StatLine(") Z (", "S", "1"), false},
        {StatLine("a) X b", "R", "1"), false},
        {"42 (sleep)", false},
        {"42 (sleep) ", false},
    };
    for (const auto& c : cases) {
        const auto line = ParseStat(c.line);
        ASSERT_TRUE(line) << c.line;
        EXPECT_EQ(HasEnded(*line), c.ended) << c.line;
    }
    for (const std::string_view running : {"R", "S", "D", "T", "t", "I", "P", "W", "K"}) {
        // With one thread in each line, the state letter alone decides the answer.
        const std::string line = StatLine("sleep", running, "1");
        EXPECT_FALSE(HasEnded(*ParseStat(line))) << running;
    }
}

// 4294967295 is 2^32 - 1, the largest that fits, and one more is refused and not wrapped to 0.
// Signs, spaces and trailing letters are refused too, so a folder such as "self" is no process.
TEST(ParseProcessId, AcceptsOnlyDecimalNumbersThatFitInThirtyTwoBits) {
    const struct {
        std::string_view name;
        std::optional<std::uint32_t> pid;
    } cases[] = {
        {"1", 1U},
        {"4294967295", 4294967295U},
        {"4294967296", std::nullopt},
        {"", std::nullopt},
        {"self", std::nullopt},
        {"12a", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(ParseProcessId(c.name), c.pid) << c.name;
    }
}

// Fifteen characters, the most the kernel keeps of a process name, so the real name may go on
// after it.
constexpr std::string_view kCut = "averyveryverylo";

TEST(NameFromExecutable, GivesTheFileNameWhenItBeginsWithTheCutName) {
    // The match is made on the last part of the path, so a folder with the right name does not
    // help. The kernel adds " (deleted)" to the link when the file is gone, and that is taken off.
    // A file name equal to the cut name is accepted as it is.
    const Case cases[] = {
        {"/usr/bin/averyveryverylongname", "averyveryverylongname"},
        {"/usr/bin/averyveryverylongname (deleted)", "averyveryverylongname"},
        {"averyveryverylongname", "averyveryverylongname"},
        {"/usr/bin/averyveryverylo", "averyveryverylo"},
        {"/usr/bin/python3.11", std::nullopt},
        {"/opt/averyveryverylongname/bin/run", std::nullopt},
        {"/usr/bin/", std::nullopt},
        {"", std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFromExecutable(kCut, c.input), c.expected) << c.input;
    }
}

TEST(NameFromCommandLine, GivesTheFileNameOfAnEarlyWordThatBeginsWithTheCutName) {
    // Words end at a nul, and the search covers the first three: a match in the third is taken
    // even after other.py, but the script behind "-e" and "-x" is the fourth and is not found. An
    // empty word ends the search, so "sh", "" and the name give nothing. The last word may lack
    // its nul.
    const Case cases[] = {
        {"/usr/bin/averyveryverylongname\0--flag\0"sv, "averyveryverylongname"},
        {"averyveryverylongname\0"sv, "averyveryverylongname"},
        {"./averyveryverylongname"sv, "averyveryverylongname"},
        // a script, started through its "#!" line: the interpreter, perhaps one argument
        {"python3\0/srv/averyveryverylongname.py\0"sv, "averyveryverylongname.py"},
        {"/usr/bin/python3\0-u\0/usr/sbin/averyveryverylongname\0--run\0"sv,
         "averyveryverylongname"},
        {"/bin/sh\0./averyveryverylongname.sh"sv, "averyveryverylongname.sh"},
        {"/bin/sh\0-e\0-x\0/srv/averyveryverylongname.sh\0"sv, std::nullopt},
        {"/usr/bin/python3\0/srv/other.py\0/srv/averyveryverylongname\0"sv,
         "averyveryverylongname"},
        {"/usr/bin/python3\0/srv/averyveryverylo/run.py\0"sv, std::nullopt},
        {"\0averyveryverylongname\0"sv, std::nullopt},
        {"sh\0\0averyveryverylongname\0"sv, std::nullopt},
        {""sv, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFromCommandLine(kCut, c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
