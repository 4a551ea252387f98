#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <regex>
#include <string>

#include "Desktop.h"
#include "WindowsTesting.h"
#include "platform/windows/WideText.h"
#include "shell/CommandLineHelp.h"
#include "shell/WatchApp.h"
#include "shell/WatchDlgTemplate.h"
#include "text/EscapedText.h"
#include "ui/BoxText.h"

#include <windows.h>

namespace tarnweld {
namespace {

using namespace std::chrono_literals;
using desktop_testing::ControlText;
using desktop_testing::WaitForWindow;
using windows_platform::Utf16Of;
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

// The stream's lines as the window's: CR LF as a line feed.
std::string WithLineFeeds(std::string text) {
    for (auto at = text.find("\r\n"); at != std::string::npos; at = text.find("\r\n", at)) {
        text.erase(at, 1);
    }
    return text;
}

int Count(const std::string& text, const std::string& part) {
    int count = 0;
    for (auto at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) {
        ++count;
    }
    return count;
}

// The program on the stream, its output and errors to these pipes.
ChildProcess::Options StreamOptions(OutputPipe& out, OutputPipe& err) {
    ChildProcess::Options options;
    options.environment = {{"TARNWELD_UI", "stream"}};
    options.output = &out;
    options.error = &err;
    return options;
}

TEST_F(ProgramTest, StreamWritesAWatchedHelpersStartAndStopAndEndsOnCtrlC) {
    const ConsoleScope console;
    OutputPipe out;
    OutputPipe err;
    const ChildProcess::Options options = StreamOptions(out, err);
    // Named in another letter case than the system's.
    ChildProcess program(ProgramPath(), {"2000", "TW-MONITORED.EXE"}, options);
    ASSERT_TRUE(program);

    ChildProcess helper(helperPath, {});
    ASSERT_TRUE(out.WaitFor(StartLine(helper), 20s)) << out.Text();
    helper.Terminate();
    ASSERT_TRUE(Eventually([&] { return HasStartAndStop(WithLineFeeds(out.Text()), helper); }))
        << out.Text();

    ConsoleScope::TypeCtrlC();
    EXPECT_EQ(program.WaitForExit(20s), 0UL) << err.Text();
    // Lines as Windows' programs read them.
    EXPECT_EQ(Count(out.Text(), "\n"), 2) << out.Text();
    EXPECT_EQ(Count(out.Text(), "\r\n"), 2) << out.Text();
}

// Wine shows a program the system version that its registry names for it, by program name.
void PretendVersion(const std::string& program, const std::string& version) {
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + Utf16Of(program).value();
    const std::wstring value = Utf16Of(version).value();
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Version", REG_SZ, value.c_str(),
                    static_cast<DWORD>((value.size() + 1) * sizeof(wchar_t)));
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

// NT 4.0 and older NT take the process-status walk, which names a process by its full path; the
// others take the tool-help walk, which Wine answers with file names (Windows 9x with paths).
TEST_F(ProgramTest, EachSystemVersionTakesItsWalkAndLogsAHelpersStartAndStop) {
    const ConsoleScope console;
    const struct {
        const char* version;
        bool processStatus;
    } versions[] = {{"win95", false}, {"win98", false}, {"winme", false}, {"nt351", true},
                    {"nt40", true},   {"win2k", false}, {"winxp", false}, {"win10", false}};
    for (const auto& system : versions) {
        SCOPED_TRACE(system.version);
        const std::string name = std::string("tarnweld-") + system.version + ".exe";
        PretendVersion(name, system.version);
        const std::string watched = system.processStatus ? helperPath : "tw-monitored.exe";
        OutputPipe out;
        OutputPipe err;
        const ChildProcess::Options options = StreamOptions(out, err);
        ChildProcess program(folder.CopyProgram(ProgramPath(), name), {"2000", watched}, options);
        ASSERT_TRUE(program);

        ChildProcess helper(helperPath, {});
        // A path's backslashes are written escaped, as in every name.
        const std::string instance =
            "\t" + Lower(text::EscapedText(watched)) + " (" + std::to_string(helper.Pid()) + ")\t";
        ASSERT_TRUE(Eventually([&] { return Count(Lower(out.Text()), instance) == 1; }))
            << out.Text() << err.Text();
        helper.Terminate();
        ASSERT_TRUE(Eventually([&] { return Count(Lower(out.Text()), instance) == 2; }))
            << out.Text();
        EXPECT_TRUE(out.Text().ends_with("\t00:00:00\r\n")) << out.Text();

        ConsoleScope::TypeCtrlC();
        EXPECT_EQ(program.WaitForExit(20s), 0UL) << err.Text();
    }
}

TEST_F(ProgramTest, StreamOnAClosedOutputEndsWithAFailureAndSaysSo) {
    OutputPipe out;
    OutputPipe err;
    out.CloseReader();
    const ChildProcess::Options options = StreamOptions(out, err);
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

// A logoff or a shutdown: the system asks whether the session may end, then ends it or calls
// it off, and the process goes once the window has answered an end. (Wine's own end of a
// session ends every program of the prefix, the other tests' too, so the test sends what the
// system sends; the installer's test sees the entries that the end writes.)
TEST_F(ProgramTest, TheWindowLetsTheSessionEndAndEndsWithItButNotWhenItIsCalledOff) {
    ChildProcess program(ProgramPath(), {"3000", "tw-monitored.exe"});
    HWND__* const dialog = WaitForWindow(L"#32770", "Tarnweld Refresh 3000 ms");
    ASSERT_NE(dialog, nullptr);
    ChildProcess helper(helperPath, {});
    ASSERT_TRUE(Eventually([&] {
        return ControlText(dialog, kIdLogPane).find(StartLine(helper)) != std::string::npos;
    }));

    DWORD_PTR answer = FALSE;
    ASSERT_TRUE(SendMessageTimeoutW(dialog, WM_QUERYENDSESSION, 0,
                                    static_cast<LPARAM>(ENDSESSION_LOGOFF), SMTO_BLOCK, 10'000,
                                    &answer));
    EXPECT_EQ(answer, DWORD_PTR{TRUE}) << "the window stood in the way of the end of the session";
    // Another program refused: the session goes on, and so does the program.
    ASSERT_TRUE(SendMessageTimeoutW(dialog, WM_ENDSESSION, FALSE,
                                    static_cast<LPARAM>(ENDSESSION_LOGOFF), SMTO_BLOCK, 10'000,
                                    nullptr));
    EXPECT_FALSE(program.WaitForExit(1s));
    SendMessageTimeoutW(dialog, WM_ENDSESSION, TRUE, static_cast<LPARAM>(ENDSESSION_LOGOFF),
                        SMTO_BLOCK, 10'000, nullptr);
    EXPECT_EQ(program.WaitForExit(20s), 0UL);
    helper.Terminate();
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

// The message of a message box is its static control 0xFFFF; Windows ends each of its lines with
// CR LF, which ControlText reads as a line feed.
std::string BoxText(HWND__* box) {
    return ControlText(box, 0xFFFF);
}

// A window program started from Explorer or a shortcut: no console to join, nothing redirected.
TEST(ProgramWithoutOutputTest, HelpAndVersionShowInAMessageBoxWhereNothingTakesThem) {
    FreeConsole();
    ChildProcess::Options options;
    options.withoutStandardHandles = true;
    for (const char* asked : {"--help", "/?", "--version"}) {
        SCOPED_TRACE(asked);
        ChildProcess program(ProgramPath(), {asked}, options);
        HWND__* const box = WaitForWindow(L"#32770", "Tarnweld");
        ASSERT_NE(box, nullptr);
        // Laid out for the box, which wraps its lines itself.
        const std::string expected = *ConventionalAnswer({"tarnweld.exe", asked});
        EXPECT_EQ(BoxText(box), ui::LaidOutForABox(expected));
        desktop_testing::TypeKey(box, VK_RETURN);
        EXPECT_EQ(program.WaitForExit(20s), 0UL);
    }
}

// What the console of this process shows, line by line, up to its cursor.
std::string ConsoleScreen() {
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    CONSOLE_SCREEN_BUFFER_INFO info{};
    GetConsoleScreenBufferInfo(console, &info);
    std::wstring screen;
    for (SHORT row = 0; row <= info.dwCursorPosition.Y; ++row) {
        std::wstring line(static_cast<std::size_t>(info.dwSize.X), L' ');
        DWORD read = 0;
        ReadConsoleOutputCharacterW(console, line.data(), static_cast<DWORD>(line.size()),
                                    COORD{0, row}, &read);
        line.resize(read);
        line.erase(line.find_last_not_of(L' ') + 1);
        screen += line + L'\n';
    }
    CloseHandle(console);
    return windows_platform::Utf8Of(screen);
}

// Typed in a console, which the program has from the start under Wine: the answer is written
// there, and no box comes up.
TEST(ProgramWithConsoleTest, HelpTypedInAConsoleIsWrittenToIt) {
    const ConsoleScope console;
    ChildProcess::Options options;
    options.withoutStandardHandles = true;
    ChildProcess program(ProgramPath(), {"/?"}, options);
    EXPECT_EQ(program.WaitForExit(20s), 0UL);
    EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld"));
    const std::string screen = ConsoleScreen();
    EXPECT_NE(screen.find("Usage: tarnweld.exe INTERVAL [PROGRAM.exe ...]\n"
                          "Watches the named programs"),
              std::string::npos)
        << screen;
}

TEST(ProgramWithoutOutputTest, HelpGoesToARedirectedOutputInLinesOfCrLf) {
    for (const char* asked : {"--help", "/?"}) {
        SCOPED_TRACE(asked);
        OutputPipe out;
        ChildProcess::Options options;
        options.output = &out;
        ChildProcess program(ProgramPath(), {asked}, options);
        EXPECT_EQ(program.WaitForExit(20s), 0UL);
        ASSERT_TRUE(out.WaitForEnd(10s));
        const std::string text = out.Text();
        EXPECT_TRUE(text.starts_with("Usage: tarnweld.exe INTERVAL [PROGRAM.exe ...]\r\n")) << text;
        EXPECT_EQ(WithLineFeeds(text), *ConventionalAnswer({"tarnweld.exe", "--help"}));
    }
}

// Without the rich-edit library no window can be made; with nothing redirected, the stream has
// nowhere to go either. Wine leaves a library out for the program its registry names.
std::string WithoutRichEdit(const TempFolder& folder) {
    const std::string name = "tarnweld-without-richedit.exe";
    const std::wstring key =
        L"Software\\Wine\\AppDefaults\\" + Utf16Of(name).value() + L"\\DllOverrides";
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"riched32", REG_SZ, L"", sizeof L"");
    return folder.CopyProgram(ProgramPath(), name);
}

TEST(ProgramWithoutOutputTest, AWindowThatCannotBeMadeIsToldInABoxAndEndsWithAFailure) {
    FreeConsole();
    const TempFolder folder;
    ChildProcess::Options options;
    options.withoutStandardHandles = true;
    ChildProcess program(WithoutRichEdit(folder), {"2000"}, options);
    HWND__* const box = WaitForWindow(L"#32770", "Tarnweld");
    ASSERT_NE(box, nullptr);
    EXPECT_NE(BoxText(box).find("RICHED32.DLL"), std::string::npos) << BoxText(box);
    desktop_testing::TypeKey(box, VK_RETURN);
    EXPECT_EQ(program.WaitForExit(20s), 1UL);
    EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld Refresh 2000 ms"));
}

// The library is loaded after the usage box, so the box shows even where the window cannot.
TEST(ProgramWithoutOutputTest, WithoutArgumentsTheUsageBoxComesBeforeTheRichEditLibrary) {
    FreeConsole();
    const TempFolder folder;
    ChildProcess::Options options;
    options.withoutStandardHandles = true;
    ChildProcess program(WithoutRichEdit(folder), {}, options);
    HWND__* const usage = WaitForWindow(L"#32770", kUsageCaption);
    ASSERT_NE(usage, nullptr);
    EXPECT_EQ(BoxText(usage), kUsageText);
    EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld"));
    desktop_testing::TypeKey(usage, VK_RETURN);
    ASSERT_TRUE(desktop_testing::WaitUntilGone(usage));
    HWND__* const failure = WaitForWindow(L"#32770", "Tarnweld");
    ASSERT_NE(failure, nullptr);
    EXPECT_NE(BoxText(failure).find("RICHED32.DLL"), std::string::npos) << BoxText(failure);
    desktop_testing::TypeKey(failure, VK_RETURN);
    EXPECT_EQ(program.WaitForExit(20s), 1UL);
}

// The event source as the installer registers it, for as long as it lives.
class InstalledEventSource {
public:
    InstalledEventSource() {
        HKEY created = nullptr;
        RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_SET_VALUE, nullptr, &created,
                        nullptr);
        const std::wstring program = Utf16Of(ProgramPath()).value();
        RegSetValueExW(created, L"EventMessageFile", 0, REG_EXPAND_SZ,
                       reinterpret_cast<const BYTE*>(program.c_str()),
                       static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        RegCloseKey(created);
    }
    ~InstalledEventSource() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey); }
    InstalledEventSource(const InstalledEventSource&) = delete;
    InstalledEventSource& operator=(const InstalledEventSource&) = delete;

private:
    static constexpr const wchar_t* kKey =
        L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\Tarnweld";
};

// As from the Run key: the stream has no output and no error output to say so on. Where the
// event source is installed, the event log takes why; elsewhere a box tells it.
TEST(ProgramWithoutOutputTest, AStreamWithoutStandardHandlesSaysWhyAndEndsWithAFailure) {
    FreeConsole();
    ChildProcess::Options options;
    options.withoutStandardHandles = true;
    options.environment = {{"TARNWELD_UI", "stream"}};
    {
        ChildProcess program(ProgramPath(), {"2000", "notepad.exe"}, options);
        HWND__* const box = WaitForWindow(L"#32770", "Tarnweld");
        ASSERT_NE(box, nullptr);
        EXPECT_NE(BoxText(box).find("TARNWELD_UI=stream: the program was started without "
                                    "standard output or error"),
                  std::string::npos)
            << BoxText(box);
        desktop_testing::TypeKey(box, VK_RETURN);
        EXPECT_EQ(program.WaitForExit(20s), 1UL);
    }
    const InstalledEventSource source;
    ChildProcess program(ProgramPath(), {"2000", "notepad.exe"}, options);
    EXPECT_EQ(program.WaitForExit(20s), 1UL);
    EXPECT_FALSE(desktop_testing::WindowExists(L"#32770", "Tarnweld"));
}

// With standard output redirected, the stream takes over and standard error says why.
TEST_F(ProgramTest, WithoutTheRichEditLibraryARedirectedOutputGetsTheStream) {
    const TempFolder programFolder;
    OutputPipe out;
    OutputPipe err;
    ChildProcess::Options options;
    options.output = &out;
    options.error = &err;
    ChildProcess program(WithoutRichEdit(programFolder), {"2000", "tw-monitored.exe"}, options);
    ASSERT_TRUE(program);
    ChildProcess helper(helperPath, {});
    ASSERT_TRUE(out.WaitFor(StartLine(helper), 20s)) << out.Text() << err.Text();
    EXPECT_NE(err.Text().find("RICHED32.DLL could not be loaded"), std::string::npos) << err.Text();
    EXPECT_NE(err.Text().find("the log goes to standard output"), std::string::npos) << err.Text();
    program.Terminate();
}

}  // namespace
}  // namespace tarnweld
