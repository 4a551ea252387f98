#include <gtest/gtest.h>

#include <chrono>
#include <regex>
#include <string>

#include "Desktop.h"
#include "WindowsTesting.h"
#include "shell/WatchApp.h"
#include "shell/WatchDlgTemplate.h"

#include <windows.h>

namespace tarnweld {
namespace {

using namespace std::chrono_literals;
using desktop_testing::ControlText;
using desktop_testing::WaitForWindow;
using windows_testing::ChildProcess;
using windows_testing::Eventually;
using windows_testing::OutputPipe;
using windows_testing::ProgramPath;
using windows_testing::TempFolder;
using windows_testing::TestProgramsFolder;

// A console of this test's own, shared with the programs it starts, so that it can type Ctrl-C
// into it; this process lets Ctrl-C pass. Its standard handles stay the ones it had.
class ConsoleScope {
public:
    ConsoleScope()
        : output(GetStdHandle(STD_OUTPUT_HANDLE)), error(GetStdHandle(STD_ERROR_HANDLE)) {
        FreeConsole();
        AllocConsole();
        SetConsoleCtrlHandler(nullptr, FALSE);
        SetConsoleCtrlHandler(IgnoreStop, TRUE);
        SetStdHandle(STD_OUTPUT_HANDLE, output);
        SetStdHandle(STD_ERROR_HANDLE, error);
    }
    ~ConsoleScope() { SetConsoleCtrlHandler(IgnoreStop, FALSE); }
    ConsoleScope(const ConsoleScope&) = delete;
    ConsoleScope& operator=(const ConsoleScope&) = delete;

    static void TypeCtrlC() { GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0); }

private:
    static BOOL WINAPI IgnoreStop(DWORD) { return TRUE; }

    HANDLE output;
    HANDLE error;
};

// A program to watch, under a name that no other test starts.
class ProgramTest : public ::testing::Test {
protected:
    std::string StartLine(const ChildProcess& helper) const {
        return "\ttw-monitored.exe (" + std::to_string(helper.Pid()) + ")\t00:00:00\t";
    }
    // The start line, then the stop line: time, computer, instance, run time, "00:00:00".
    bool HasStartAndStop(const std::string& log, const ChildProcess& helper) const {
        const std::regex lines("\\d\\d:\\d\\d:\\d\\d\\t[^\\t\\n]*\\ttw-monitored\\.exe \\(" +
                               std::to_string(helper.Pid()) +
                               "\\)\\t00:00:00\\t\\d\\d:\\d\\d:\\d\\d\\n"
                               "\\d\\d:\\d\\d:\\d\\d\\t[^\\t\\n]*\\ttw-monitored\\.exe \\(" +
                               std::to_string(helper.Pid()) +
                               "\\)\\t\\d\\d:\\d\\d:\\d\\d\\t00:00:00\\n");
        return std::regex_search(log, lines);
    }

    TempFolder folder;
    const std::string helperPath =
        folder.CopyProgram(TestProgramsFolder() + "tarnweld_test_sleeper.exe", "tw-monitored.exe");
};

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

TEST_F(ProgramTest, StreamWritesAWatchedHelpersStartAndStopAndEndsOnCtrlC) {
    const ConsoleScope console;
    OutputPipe out;
    OutputPipe err;
    ChildProcess::Options options;
    options.environment = {{"TARNWELD_UI", "stream"}};
    options.output = &out;
    options.error = &err;
    // Named in another letter case than the system's.
    ChildProcess program(ProgramPath(), {"2000", "TW-MONITORED.EXE"}, options);
    ASSERT_TRUE(program);

    ChildProcess helper(helperPath, {});
    ASSERT_TRUE(out.WaitFor(StartLine(helper), 20s)) << out.Text();
    helper.Terminate();
    ASSERT_TRUE(Eventually([&] { return HasStartAndStop(out.Text(), helper); })) << out.Text();

    ConsoleScope::TypeCtrlC();
    EXPECT_EQ(program.WaitForExit(20s), 0UL) << err.Text();
    EXPECT_EQ(Count(out.Text(), "\n"), 2) << out.Text();
}

TEST_F(ProgramTest, StreamOnAClosedOutputEndsWithAFailureAndSaysSo) {
    OutputPipe out;
    OutputPipe err;
    out.CloseReader();
    ChildProcess::Options options;
    options.environment = {{"TARNWELD_UI", "stream"}};
    options.output = &out;
    options.error = &err;
    ChildProcess program(ProgramPath(), {"2000", "tw-monitored.exe"}, options);
    ChildProcess helper(helperPath, {});
    EXPECT_EQ(program.WaitForExit(30s), 1UL);
    EXPECT_TRUE(err.WaitFor("tarnweld: standard output is", 5s)) << err.Text();
}

TEST_F(ProgramTest, WindowLogsAWatchedHelperWithTheNewestLineInViewAndEndsOnEscape) {
    ChildProcess program(ProgramPath(), {"3000", "TW-Monitored.exe"});
    HWND__* const dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 3000 ms");
    ASSERT_NE(dialog, nullptr);

    ChildProcess helper(helperPath, {});
    ASSERT_TRUE(Eventually([&] {
        return ControlText(dialog, kIdLogPane).find(StartLine(helper)) != std::string::npos;
    }));
    helper.Terminate();
    ASSERT_TRUE(Eventually([&] {
        return HasStartAndStop(ControlText(dialog, kIdLogPane), helper);
    })) << ControlText(dialog, kIdLogPane);
    const std::string log = ControlText(dialog, kIdLogPane);
    EXPECT_LE(desktop_testing::FirstVisibleLine(dialog, kIdLogPane), Count(log, "\n") - 1);
    EXPECT_TRUE(ControlText(dialog, kIdCpuMemoryPane).starts_with("CPU : "));
    EXPECT_TRUE(ControlText(dialog, kIdDrivePane).starts_with("C:("));

    desktop_testing::TypeKey(dialog, VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(20s), 0UL);
}

TEST_F(ProgramTest, WindowEndsOnTheCloseBox) {
    ChildProcess program(ProgramPath(), {"3000"});
    HWND__* const dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 3000 ms");
    ASSERT_NE(dialog, nullptr);
    ASSERT_TRUE(desktop_testing::ClickCloseBox(dialog));
    EXPECT_EQ(program.WaitForExit(20s), 0UL);
}

TEST_F(ProgramTest, WithoutArgumentsTheUsageBoxComesFirstAndEnterDismissesIt) {
    ChildProcess program(ProgramPath(), {});
    HWND__* const box = WaitForWindow(L"#32770", kUsageCaption);
    ASSERT_NE(box, nullptr);
    EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld Refresh 2000 ms"));
    // The message of a message box is its static control 0xFFFF; Windows ends each of its
    // lines with CR LF.
    EXPECT_EQ(ControlText(box, 0xFFFF), kUsageText);

    desktop_testing::TypeKey(box, VK_RETURN);
    ASSERT_TRUE(desktop_testing::WaitUntilGone(box));
    HWND__* const dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 2000 ms");
    ASSERT_NE(dialog, nullptr);
    desktop_testing::TypeKey(dialog, VK_ESCAPE);
    EXPECT_EQ(program.WaitForExit(20s), 0UL);
}

}  // namespace
}  // namespace tarnweld
