#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "ui/win32/StandardStreams.h"
#include "ui/win32/WideText.h"

#include <windows.h>

namespace tarnweld::ui {
namespace {

// A console that takes at most so many characters a call, and fails once it has taken so many
// in all.
struct PartialConsole {
    ConsoleWriteFunction Function() {
        return [this](const wchar_t* text, unsigned long length, unsigned long* written) {
            ++calls;
            if (shown.size() >= failAfter) {
                SetLastError(ERROR_BROKEN_PIPE);
                return false;
            }
            const std::size_t taken =
                std::min<std::size_t>({length, perCall, failAfter - shown.size()});
            shown.append(text, taken);
            *written = static_cast<unsigned long>(taken);
            return true;
        };
    }

    std::size_t perCall = 1000;
    std::size_t failAfter = 1000;
    std::wstring shown;
    int calls = 0;
};

// "Ωμέγα ✓ line" and a line feed: characters of two and three bytes.
const std::string kLine = "\xce\xa9\xce\xbc\xce\xad\xce\xb3\xce\xb1 \xe2\x9c\x93 line\n";

TEST(ConsoleWriteTest, WhatAConsoleLeftOverIsWrittenInTheNextCalls) {
    PartialConsole console;
    console.perCall = 3;
    const WriteOutcome outcome = WriteConsoleWhole(kLine, console.Function());
    EXPECT_EQ(outcome.kind, WriteOutcome::Kind::Written);
    EXPECT_EQ(outcome.bytes, kLine.size());
    EXPECT_EQ(ToUtf8(console.shown), kLine);
    EXPECT_EQ(console.calls, 5);
}

// The rest is then the log's to write again, from the first character the console did not take.
TEST(ConsoleWriteTest, AFailureAfterAPartCountsThePartInBytes) {
    PartialConsole console;
    console.perCall = 2;
    console.failAfter = 5;
    const WriteOutcome partly = WriteConsoleWhole(kLine, console.Function());
    EXPECT_EQ(partly.kind, WriteOutcome::Kind::Written);
    EXPECT_EQ(partly.bytes, 10U) << "the five Greek letters";

    const WriteOutcome none = WriteConsoleWhole(kLine.substr(partly.bytes), console.Function());
    EXPECT_EQ(none.kind, WriteOutcome::Kind::Gone);
    EXPECT_EQ(none.bytes, 0U);
}

}  // namespace
}  // namespace tarnweld::ui
