#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "WindowsTesting.h"
#include "platform/windows/WideText.h"
#include "platform/windows/WindowsProcessSource.h"
#include "process/ProcessSnapshot.h"
#include "text/CaseFold.h"

#include <windows.h>

namespace tarnweld::windows_platform {
namespace {

using windows_testing::ChildProcess;
using windows_testing::OutputPipe;
using windows_testing::TempFolder;
using windows_testing::TestProgramsFolder;

std::string Repeated(std::string_view text, int times) {
    std::string repeated;
    for (int i = 0; i < times; ++i) {
        repeated += text;
    }
    return repeated;
}

// Names a watched program may have: letter case, blanks and brackets, letters beyond ASCII, and
// one that makes its full path longer than MAX_PATH bytes in UTF-8, though not in UTF-16.
const std::vector<std::string> kHelperNames = {
    "tw-watched.exe", "TW-Upper.EXE", "tw blank (1) & more.exe",
    "tw-\xc3\xbcn\xc3\xaf\xe2\x9c\x93\xd0\xb6.exe", "tw-" + Repeated("\xe2\x9c\x93", 70) + ".exe"};

std::string SleeperPath() {
    return TestProgramsFolder() + "tarnweld_test_sleeper.exe";
}

std::vector<ProcessEntry> Snapshot(platform::ProcessSource& source) {
    CProcessSnapshot snapshot(source);
    snapshot.LoadProcessLibraries();
    EXPECT_TRUE(snapshot.EnumerateProcesses());
    return {snapshot.Processes().begin(), snapshot.Processes().end()};
}

bool Lists(const std::vector<ProcessEntry>& entries, std::uint32_t pid) {
    return std::any_of(entries.begin(), entries.end(),
                       [pid](const ProcessEntry& e) { return e.pid == pid; });
}

std::string NameOf(const std::vector<ProcessEntry>& entries, std::uint32_t pid) {
    const auto found = std::find_if(entries.begin(), entries.end(),
                                    [pid](const ProcessEntry& e) { return e.pid == pid; });
    return found != entries.end() ? found->name : "(not listed)";
}

// What the snapshot printer reported: its path and walk on the first line, then the entries.
struct PrintedSnapshot {
    std::string codePage;
    std::vector<std::string> arguments;
    std::string firstLine;
    std::vector<ProcessEntry> entries;
    std::string handles;
};

PrintedSnapshot RunPrinter(const std::string& program, std::vector<std::string> arguments = {}) {
    OutputPipe output;
    ChildProcess::Options options;
    options.output = &output;
    ChildProcess printer(TestProgramsFolder() + program, arguments, options);
    // Only a printer that hangs uses this up: twenty walks of a busy machine's processes under
    // Wine took more than 20 s while the other tests ran.
    EXPECT_TRUE(printer.WaitForExit(std::chrono::seconds(120)).has_value());
    PrintedSnapshot printed;
    std::istringstream lines(output.WaitForEnd(std::chrono::seconds(10)) ? output.Text() : "");
    std::string line;
    while (std::getline(lines, line)) {
        // Standard output in text mode ends its lines with CR LF.
        if (line.ends_with('\r')) {
            line.pop_back();
        }
        if (line.starts_with("code page ")) {
            printed.codePage = line.substr(std::string_view("code page ").size());
        } else if (line.starts_with("argument ")) {
            printed.arguments.push_back(line.substr(std::string_view("argument ").size()));
        } else if (line.starts_with("handles ")) {
            printed.handles = line;
        } else if (printed.firstLine.empty()) {
            printed.firstLine = line;
        } else if (const auto tab = line.find('\t'); tab != std::string::npos) {
            printed.entries.push_back({line.substr(tab + 1), static_cast<std::uint32_t>(
                                                                 std::stoul(line.substr(0, tab)))});
        }
    }
    return printed;
}

// Wine shows a program the old system's version when its registry says so, by program name.
void PretendOldNt(const std::wstring& program) {
    const std::wstring key = L"Software\\Wine\\AppDefaults\\" + program;
    RegSetKeyValueW(HKEY_CURRENT_USER, key.c_str(), L"Version", REG_SZ, L"nt40", sizeof L"nt40");
}

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

TEST(ProcessSourceTest, ToolHelpListsAHelperByItsFileNameAndPidWhileItRuns) {
    WindowsProcessSource source;
    ASSERT_FALSE(source.UseProcessStatusApi()) << "the version test chose the old-NT path";
    const TempFolder folder;
    for (const std::string& name : kHelperNames) {
        SCOPED_TRACE(name);
        ChildProcess helper(folder.CopyProgram(SleeperPath(), name), {});
        ASSERT_TRUE(helper);
        EXPECT_EQ(NameOf(Snapshot(source), helper.Pid()), name);
        helper.Terminate();
        EXPECT_FALSE(Lists(Snapshot(source), helper.Pid()));
    }
}

TEST(ProcessSourceTest, OldNtListsAHelperByItsFullPathAndPidWhileItRuns) {
    PretendOldNt(L"tarnweld_test_snapshot_nt40.exe");
    const TempFolder folder;
    for (const std::string& name : kHelperNames) {
        SCOPED_TRACE(name);
        const std::string path = folder.CopyProgram(SleeperPath(), name);
        ChildProcess helper(path, {});
        ASSERT_TRUE(helper);
        const PrintedSnapshot running = RunPrinter("tarnweld_test_snapshot_nt40.exe");
        EXPECT_EQ(running.firstLine, "process-status walked");
        // The path as the system spells it: Wine may give the folder's letters another case.
        EXPECT_EQ(Lower(NameOf(running.entries, helper.Pid())), Lower(path));
        EXPECT_TRUE(NameOf(running.entries, helper.Pid()).ends_with("\\" + name));
        helper.Terminate();
        EXPECT_FALSE(Lists(RunPrinter("tarnweld_test_snapshot_nt40.exe").entries, helper.Pid()));
    }
}

TEST(ProcessSourceTest, OnlyTheOldSystemTakesTheProcessStatusPath) {
    PretendOldNt(L"tarnweld_test_snapshot_nt40.exe");
    EXPECT_EQ(RunPrinter("tarnweld_test_snapshot.exe").firstLine, "tool-help walked");
    EXPECT_EQ(RunPrinter("tarnweld_test_snapshot_nt40.exe").firstLine, "process-status walked");
}

TEST(ProcessSourceTest, OldNtWalksLeaveNoHandleOpen) {
    PretendOldNt(L"tarnweld_test_snapshot_nt40.exe");
    const PrintedSnapshot printed = RunPrinter("tarnweld_test_snapshot_nt40.exe", {"20"});
    ASSERT_EQ(printed.firstLine, "process-status walked");
    std::istringstream counts(printed.handles.substr(std::string("handles ").size()));
    unsigned long long before = 0;
    unsigned long long after = 0;
    counts >> before >> after;
    EXPECT_NE(before, 0ULL) << printed.handles;
    EXPECT_EQ(after, before) << printed.handles;
}

// Windows before 10 1903 ignores the program's UTF-8 code page: the A calls then give the ANSI
// code page's bytes, which must read as the same UTF-8 as on later versions, on either walk.
TEST(ProcessSourceTest, InTheAnsiCodePageNamesAndArgumentsReadAsUtf8AndMatchWithoutCase) {
    PretendOldNt(L"tarnweld_test_snapshot_ansi_nt40.exe");
    const WindowsProcessSource source;
    const auto keyOf = [&source](const std::string& name) {
        std::string key;
        source.CaselessKey(name, key);
        return key;
    };
    const std::string name = "tw-\xc3\xa9t\xc3\xa9.exe";     // tw-été.exe
    const std::string watched = "TW-\xc3\x89T\xc3\x89.EXE";  // TW-ÉTÉ.EXE
    const TempFolder folder;
    ChildProcess helper(folder.CopyProgram(SleeperPath(), name), {});
    ASSERT_TRUE(helper);
    for (const std::string printer :
         {"tarnweld_test_snapshot_ansi.exe", "tarnweld_test_snapshot_ansi_nt40.exe"}) {
        SCOPED_TRACE(printer);
        const PrintedSnapshot printed = RunPrinter(printer, {watched});
        EXPECT_EQ(printed.codePage, "1252");
        EXPECT_EQ(printed.arguments, std::vector<std::string>{watched});
        // Tool help gives the file name, the process-status walk the full path.
        const std::string listed = NameOf(printed.entries, helper.Pid());
        ASSERT_TRUE(listed.ends_with(name)) << listed;
        EXPECT_EQ(keyOf(listed.substr(listed.size() - name.size())), keyOf(watched));
    }
    EXPECT_EQ(RunPrinter("tarnweld_test_snapshot_ansi.exe").firstLine, "tool-help walked");
    EXPECT_EQ(RunPrinter("tarnweld_test_snapshot_ansi_nt40.exe").firstLine,
              "process-status walked");
}

// Names share a key exactly where Unicode's simple case folding makes them equal, as on Linux:
// where Windows' own ordinal comparison differs (ß and ẞ, ſ and S, the Kelvin sign and K, ς and
// Σ), the names match all the same, so that one list of names watches the same programs on both.
TEST(ProcessSourceTest, NamesShareAKeyExactlyWhereUnicodesSimpleCaseFoldingMakesThemEqual) {
    const WindowsProcessSource source;
    const auto keyOf = [&source](const std::string& name) {
        std::string key;
        source.CaselessKey(name, key);
        return key;
    };
    struct Pair {
        std::string a;
        std::string b;
        bool equal;
    };
    const Pair pairs[] = {
        {"\303\211CLAIR.EXE", "\303\251clair.exe", true},  // ÉCLAIR.EXE, éclair.exe
        {"STRA\xe1\xba\x9e"
         "E.EXE",
         "stra\xc3\x9f"
         "e.exe",
         true},  // STRAẞE, straße
        {"\xc5\xbf"
         "ETUP.EXE",
         "setup.exe", true},  // ſETUP.EXE, S
        {"\xe2\x84\xaa"
         "ILN.EXE",
         "kiln.exe", true},  // the Kelvin sign, K
        {"\xce\x9f\xce\x94\xce\x9f\xce\xa3", "\xce\xbf\xce\xb4\xce\xbf\xcf\x82",
         true},                                                          // ΟΔΟΣ, οδος
        {"\xcf\x82", "\xcf\x83", true},                                  // ς, σ
        {"\xd0\x9f\xd0\xb8\xd1\x80", "\xd0\xbf\xd0\xb8\xd1\x80", true},  // Пир, пир
        {"\303\211clair.exe", "eclair.exe", false},
        {"\xc3\x9f", "SS", false},
        {"\xc4\xb0", "i", false},  // İ
        {"\xc4\xb1", "I", false},  // ı
    };
    for (const Pair& pair : pairs) {
        EXPECT_EQ(keyOf(pair.a) == keyOf(pair.b), pair.equal) << pair.a << " / " << pair.b;
        std::string folded;
        text::FoldCase(pair.a, folded);
        EXPECT_EQ(keyOf(pair.a), folded) << pair.a;
    }
    // Bytes that are not UTF-8 stay as they are; ASCII letters still fold.
    EXPECT_EQ(keyOf("\311CLAIR"), "\311clair");  // ÉCLAIR in Latin-1
}

}  // namespace
}  // namespace tarnweld::windows_platform
