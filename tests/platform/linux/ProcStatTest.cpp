#include "platform/linux/ProcStat.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string_view>

namespace tarnweld::linux_platform {
namespace {

using namespace std::string_view_literals;

struct Case {
    std::string_view input;
    std::optional<std::string_view> expected;
};

TEST(ParseStatName, TakesEverythingUpToTheLastClosingParenthesis) {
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
        EXPECT_EQ(ParseStatName(c.input), c.expected) << c.input;
    }
}

TEST(ParseStatName, RejectsLinesOfAnotherShape) {
    for (const std::string_view line :
         {""sv, "42"sv, "42 (bash"sv, "42 bash) S"sv, "(bash) S 1"sv, "abc (bash) S"sv,
          "42(bash) S"sv, " 42 (bash) S"sv, "42 )( S"sv}) {
        EXPECT_EQ(ParseStatName(line), std::nullopt) << line;
    }
}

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

constexpr std::string_view kCut = "averyveryverylo";

TEST(NameFromExecutable, GivesTheFileNameWhenItBeginsWithTheCutName) {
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

TEST(NameFromCommandLine, GivesTheFileNameOfTheFirstWordWhenItBeginsWithTheCutName) {
    const Case cases[] = {
        {"/usr/bin/averyveryverylongname\0--flag\0"sv, "averyveryverylongname"},
        {"averyveryverylongname\0"sv, "averyveryverylongname"},
        {"./averyveryverylongname"sv, "averyveryverylongname"},
        {"python3\0/srv/averyveryverylongname.py\0"sv, std::nullopt},
        {"\0averyveryverylongname\0"sv, std::nullopt},
        {""sv, std::nullopt},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(NameFromCommandLine(kCut, c.input), c.expected) << c.input;
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
