#include "installer/CommandLineValue.h"

#include <gtest/gtest.h>

#include <string_view>

namespace tarnweld::installer {
namespace {

TEST(CommandLineValue, QuotationMarksAndControlCharactersAreRefusedAndTheRestTaken) {
    const struct {
        std::wstring_view value;
        bool fits;
    } cases[] = {
        {L"", true},
        {L"excel.exe winword.exe", true},
        {L"w\u00f6rd.exe C:\\Tools\\t.exe", true},
        {L"a\"b.exe", false},
        {L"\"", false},
        {L"a\tb.exe", false},
        {L"a\r\nb.exe", false},
        {L"a\x01", false},
        {L"a\x7f", false},
        {L"a\x85", false},  // NEL
        {L"a\xa0", true},   // no-break space, not a control character
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FitsCommandLine(c.value), c.fits) << c.value.size();
    }
}

TEST(CommandLineValue, TheIntervalComesFirstAndEachNameIsQuoted) {
    const struct {
        std::wstring_view interval;
        std::wstring_view programs;
        std::wstring_view arguments;
    } cases[] = {
        {L"", L"", L"2000"},
        {L"  ", L"notepad.exe|sleeper.exe", L"2000 \"notepad.exe\" \"sleeper.exe\""},
        {L"5000", L"Creative Cloud.exe", L"5000 \"Creative Cloud.exe\""},
        // Blanks around a name go, empty names are skipped.
        {L"3000", L" excel.exe | |winword.exe |", L"3000 \"excel.exe\" \"winword.exe\""},
        // An interval with a blank stays one argument, as the program reads its number.
        {L"3000 x.exe", L"", L"\"3000 x.exe\""},
        // A path's closing backslashes stay backslashes before the quotation mark.
        {L"2000", L"C:\\Tools\\", L"2000 \"C:\\Tools\\\\\""},
        {L"2000", L"w\u00f6rd.exe|C:\\Tools\\t.exe",
         L"2000 \"w\u00f6rd.exe\" \"C:\\Tools\\t.exe\""},
    };
    for (const auto& c : cases) {
        const InstalledArguments written = ArgumentsOf(c.interval, c.programs, 40);
        EXPECT_EQ(written.arguments, c.arguments);
        EXPECT_EQ(written.refusal, L"");
    }
}

TEST(CommandLineValue, WhatCannotStartTheProgramIsRefusedWithWhy) {
    const struct {
        std::wstring_view interval;
        std::wstring_view programs;
        std::wstring_view why;
    } cases[] = {
        {L"2000", L"a\"b.exe", L"value of PROGRAMS holds a quotation mark"},
        {L"20\t00", L"", L"value of INTERVAL holds a quotation mark"},
        // The separator of earlier versions.
        {L"2000", L"excel.exe winword.exe", L"separates the names to watch with |"},
        {L"2000", L"a.exe|Excel.EXE WinWord.exe", L"\"Excel.EXE WinWord.exe\" would be watched"},
    };
    for (const auto& c : cases) {
        const InstalledArguments written = ArgumentsOf(c.interval, c.programs, 40);
        EXPECT_NE(written.refusal.find(c.why), std::wstring::npos) << written.refusal.size();
        EXPECT_EQ(written.arguments, L"");
    }
}

// The quoted path, a blank, the arguments and the terminating null: 32,767 characters at most.
TEST(CommandLineValue, ACommandLinePastWindowsLimitIsRefused) {
    const std::size_t path = 40;
    // "2000" and one name: a blank, the name and two quotation marks.
    const std::size_t fixed = path + 2 + 1 + 4 + 1 + 2 + 1;
    const std::wstring longest(kCommandLineLimit - fixed, L'a');
    EXPECT_EQ(ArgumentsOf(L"", longest, path).refusal, L"");
    const InstalledArguments tooLong = ArgumentsOf(L"", longest + L"a", path);
    EXPECT_EQ(tooLong.arguments, L"");
    EXPECT_NE(tooLong.refusal.find(L"would be 32767 characters long"), std::wstring::npos);
    EXPECT_NE(tooLong.refusal.find(L"longer than 32766"), std::wstring::npos);
}

}  // namespace
}  // namespace tarnweld::installer
