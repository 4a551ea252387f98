/*
 * These tests cover writing the watcher's events to the Windows event log. Most run the main
 * window on a memory backend wrapped by WithEventLog: each refresh sets a fake clock and process
 * list and fires the refresh timer, and the entries end up in a script that also decides which
 * writes fail. The rest render the message table of the built program, so that ids and string
 * positions agree with what is written, and use the real log under a registry key of their own.
 * The order of an entry's strings is a contract between the code that writes them and that table.
 */
#include <gtest/gtest.h>

#include <cerrno>
#include <deque>
#include <memory>
#include <ostream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "WindowsTesting.h"
#include "fakes/FakePlatform.h"
#include "shell/WatchDlg.h"
#include "shell/WatchDlgTemplate.h"
#include "support/MemoryBackend.h"
#include "ui/WrappingDialogWindow.h"
#include "ui/eventlog/EventLogBackend.h"
#include "ui/eventlog/EventLogFrontEnd.h"
#include "ui/eventlog/SystemEventLog.h"
#include "ui/win32/UserNotice.h"
#include "ui/win32/WideText.h"

#include <windows.h>
// The backend's own name, not the system's.
#undef MessageBox

namespace tarnweld::ui {

// Lets gtest print an entry in a failure message. It stands outside the unnamed namespace because
// gtest finds it by the entry type's own namespace.
void PrintTo(const EventLogEntry& entry, std::ostream* out) {
    *out << "event " << entry.id;
    for (const std::string& text : entry.strings) {
        *out << " [" << text << "]";
    }
}

namespace {

// What the fake event log was told to answer, and what it took.
struct EventLogScript {
    bool registered = true;
    std::deque<std::error_code> answers;  // one a report, in order; success once they run out
    std::vector<EventLogEntry> taken;
    // Counts refused reports as well, so it can exceed the size of taken.
    int reports = 0;
};

// Holds only a reference to the script: the backend takes ownership of the log, and the test still
// has to read the result afterwards. The script must therefore outlive the backend.
class FakeEventLog final : public EventLog {
public:
    explicit FakeEventLog(EventLogScript& eventLogScript) : script(eventLogScript) {}

    bool SourceRegistered() override { return script.registered; }
    std::error_code Report(const EventLogEntry& entry) override {
        ++script.reports;
        // A default error code means success, which is the answer when no scripted one is left.
        std::error_code answer;
        if (!script.answers.empty()) {
            answer = script.answers.front();
            script.answers.pop_front();
        }
        if (!answer) {
            script.taken.push_back(entry);
        }
        return answer;
    }

private:
    EventLogScript& script;
};

// A memory window whose panes exist only once it runs, as a window of the system makes them.
class PanesWhenRunWindow final : public WrappingDialogWindow {
public:
    explicit PanesWhenRunWindow(std::unique_ptr<DialogWindow> memoryWindow)
        : WrappingDialogWindow(std::move(memoryWindow)) {}

    // Null before the run, so code that looks up a pane as soon as the window is made finds
    // nothing and must ask again later.
    PaneWindow* Control(int id) override { return running ? Wrapped().Control(id) : nullptr; }
    int RunModal(DialogEvents& events) override {
        // Set before the inner run begins, so that handlers called during it already find their
        // panes.
        running = true;
        return WrappingDialogWindow::RunModal(events);
    }

private:
    bool running = false;
};

// Hands out memory windows inside PanesWhenRunWindow and passes message boxes straight on. It owns
// the memory backend, which has to live as long as the windows it made.
class PanesWhenRunBackend final : public Backend {
public:
    explicit PanesWhenRunBackend(std::unique_ptr<MemoryBackend> memoryBackend)
        : memory(std::move(memoryBackend)) {}

    void MessageBox(std::string_view text, std::string_view caption) override {
        memory->MessageBox(text, caption);
    }
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override {
        return std::make_unique<PanesWhenRunWindow>(memory->CreateDialogWindow(dialog));
    }

private:
    std::unique_ptr<MemoryBackend> memory;
};

// The main window on the memory backend with the event log beside it, over fakes: a watched
// program starts at 5 s, is last seen at 7 s and gone at 9 s; at 12 s it starts again after
// 3 s of idling.
class EventLogShell : public ::testing::Test {
protected:
    // Runs the refreshes; returns the log pane's text and the window's notices.
    std::pair<std::string, std::vector<std::string>> Run(bool panesWhenRun = false) {
        auto memory = std::make_unique<MemoryBackend>();
        // Taken before ownership moves away, because the callback below still has to be set on
        // this object. The moves change the owner, not the address, and backend keeps it alive
        // until the end of Run.
        MemoryBackend& shown = *memory;
        std::unique_ptr<Backend> memoryOrLater;
        if (panesWhenRun) {
            memoryOrLater = std::make_unique<PanesWhenRunBackend>(std::move(memory));
        } else {
            memoryOrLater = std::move(memory);
        }
        // The same wrapping serves both kinds of window; the event log sits outside and sees what
        // the main window sends.
        const std::unique_ptr<Backend> backend =
            WithEventLog(std::make_unique<FakeEventLog>(script), std::move(memoryOrLater));
        std::pair<std::string, std::vector<std::string>> result;
        shown.whileModal = [&](MemoryDialogWindow& window) {
            RefreshAt(window, 2000, {});
            RefreshAt(window, 5000, {{"tw.exe", 7}, {"other.exe", 8}});
            RefreshAt(window, 7000, {{"tw.exe", 7}});
            RefreshAt(window, 9000, {});
            RefreshAt(window, 12'000, {{"tw.exe", 9}});
            // Ends the watch while process 9 still runs, which brings the unwatched and end events
            // after the last start.
            window.PressEscape();
            // Copied here because the window exists only during the run, and after the key press
            // so that notices from the ending are included.
            result = {window.PaneText(kIdLogPane), window.notices};
        };
        // Declared after the backend it refers to, so it is destroyed first. The arguments are the
        // program name, the interval in milliseconds and the watched name.
        CWatchDlg dialog(*backend, system.platform, {"tarnweld", "2000", "tw.exe"});
        dialog.DoModal();
        return result;
    }

    // Puts the fakes in place before firing the timer, since the refresh reads the clock and the
    // process list while it handles the tick. Ticks are milliseconds, so 5000 is the 5 s of the
    // story above.
    void RefreshAt(MemoryDialogWindow& window, std::uint32_t tick,
                   std::vector<fakes::FakeProcess> running) {
        system.workstation.tick = tick;
        system.processes.processes = std::move(running);
        window.FireTimer(kRefreshTimer);
    }

    // Splits at line feeds and leaves them out: "a\nb\n" gives "a" and "b", with no empty line
    // after the last feed.
    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    // The fakes and the script belong to the fixture, so a test can change them before the run and
    // read them once the window and backend are gone.
    fakes::FakePlatform system;
    EventLogScript script;
};

// Reduces entries to their ids, so that a missing or misplaced event shows up as a short list
// before any strings are compared.
std::vector<std::uint32_t> Ids(const std::vector<EventLogEntry>& entries) {
    std::vector<std::uint32_t> ids;
    for (const EventLogEntry& entry : entries) {
        ids.push_back(entry.id);
    }
    return ids;
}

// The strings after the first five of every instance's entry, and after the first of every
// event of the monitor's own, are the same values for machines.
TEST_F(EventLogShell, EachEventIsOneEntryWithItsStringsInTheDocumentedOrder) {
    // Only process 9 has details; process 7 has none, and its entries carry "-" in the last three
    // places.
    system.details.known[9] = {1'797'600'000'000'042, std::nullopt, "WS\\ann", 3};
    const auto [log, notices] = Run();
    const std::vector<std::string> lines = Lines(log);
    // Three lines against six entries: the watch, unwatched and end events put nothing in the log
    // pane.
    ASSERT_EQ(lines.size(), 3U) << log;
    ASSERT_EQ(Ids(script.taken),
              (std::vector<std::uint32_t>{kWatchEventId, kStartEventId, kStopEventId, kStartEventId,
                                          kUnwatchedEventId, kEndEventId}));
    // Read from the first entry rather than written out here. The checks below then require every
    // later entry to carry the same value, which ties them to one run.
    const std::string monitor = script.taken[0].strings.at(2);
    const std::string time = "1797683696";  // 12:34:56 of the fake's day
    const std::string boot = "0123456789abcdef0123456789abcdef";
    EXPECT_EQ(script.taken[0].strings,
              (std::vector<std::string>{"WORKSTATION", "WORKSTATION", monitor, time, boot, "2000",
                                        TARNWELD_VERSION, "tw.exe", "tw.exe"}));
    // Name, process id, computer, seconds and log line come first, for people. The unescaped name
    // and computer, the monitor's three values and the process details follow.
    EXPECT_EQ(script.taken[1].strings,
              (std::vector<std::string>{"tw.exe", "7", "WORKSTATION", "0", lines[0], "tw.exe",
                                        "WORKSTATION", monitor, time, boot, "-", "-", "-"}));
    // Two seconds of running: from the first sight at 5 s to the last at 7 s, not to the refresh
    // at 9 s that found it gone.
    EXPECT_EQ(script.taken[2].strings,
              (std::vector<std::string>{"tw.exe", "7", "WORKSTATION", "2", lines[1], "tw.exe",
                                        "WORKSTATION", monitor, time, boot, "-", "-", "-"}));
    // The seconds of a start are the idle time before it: from 9 s, when the program was found
    // gone, to 12 s.
    EXPECT_EQ(script.taken[3].strings,
              (std::vector<std::string>{"tw.exe", "9", "WORKSTATION", "3", lines[2], "tw.exe",
                                        "WORKSTATION", monitor, time, boot, "1797600000000042",
                                        "WS\\ann", "3"}));
    // No line of its own: the fifth string is empty.
    EXPECT_EQ(
        script.taken[4].strings,
        (std::vector<std::string>{"tw.exe", "9", "WORKSTATION", "0", "", "tw.exe", "WORKSTATION",
                                  monitor, time, boot, "1797600000000042", "WS\\ann", "3"}));
    EXPECT_EQ(script.taken[5].strings,
              (std::vector<std::string>{"WORKSTATION", "WORKSTATION", monitor, time, boot}));
    EXPECT_TRUE(notices.empty());
}

// The strings for people escape names as the log line does; those for machines keep the bytes.
TEST_F(EventLogShell, NamesAreEscapedForPeopleAndExactForMachines) {
    const std::string program = "note\xe2\x80\x8bpad\xe2\x80\xae.exe";  // U+200B, U+202E
    const std::string computer = "WS\a\t\xe2\x80\xae";                  // BEL, TAB, U+202E
    // Names are escaped byte by byte, so U+200B turns into three escapes. A tab is escaped as
    // well, since tabs separate the fields of a log line.
    const std::string shownProgram = "note\\xe2\\x80\\x8bpad\\xe2\\x80\\xae.exe";
    const std::string shownComputer = "WS\\x07\\x09\\xe2\\x80\\xae";
    system.workstation.computerName = computer;
    system.processes.processes = {{program, 5}};
    auto memory = std::make_unique<MemoryBackend>();
    memory->whileModal = [&](MemoryDialogWindow& window) {
        // One refresh is enough: the program is already running, so it is reported as started, and
        // closing the window reports it as unwatched.
        window.FireTimer(kRefreshTimer);
        window.ClickClose();
    };
    const std::unique_ptr<Backend> backend =
        WithEventLog(std::make_unique<FakeEventLog>(script), std::move(memory));
    CWatchDlg dialog(*backend, system.platform, {"tarnweld", "2000", program});
    dialog.DoModal();
    ASSERT_EQ(Ids(script.taken), (std::vector<std::uint32_t>{kWatchEventId, kStartEventId,
                                                             kUnwatchedEventId, kEndEventId}));
    const std::vector<std::string>& watch = script.taken[0].strings;
    EXPECT_EQ(watch[0], shownComputer);
    EXPECT_EQ(watch[1], computer);
    EXPECT_EQ(watch[7], shownProgram);
    EXPECT_EQ(watch[8], program);
    // The start and the unwatched entry share one layout, so the same positions are checked in
    // both.
    for (const std::size_t at : {std::size_t{1}, std::size_t{2}}) {
        const std::vector<std::string>& instance = script.taken[at].strings;
        EXPECT_EQ(instance[0], shownProgram);
        EXPECT_EQ(instance[2], shownComputer);
        EXPECT_EQ(instance[5], program);
        EXPECT_EQ(instance[6], computer);
    }
    // The log line inside the entry uses the escaped names, so the only raw tabs in it are the
    // ones between fields.
    EXPECT_NE(script.taken[1].strings[4].find(shownComputer + "\t" + shownProgram + " (5)"),
              std::string::npos)
        << script.taken[1].strings[4];
    EXPECT_EQ(script.taken[3].strings[0], shownComputer);
    EXPECT_EQ(script.taken[3].strings[1], computer);
}

TEST_F(EventLogShell, AWindowThatMakesItsPanesWhenItRunsWritesEveryEventToo) {
    const auto [log, notices] = Run(true);
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    // The same six entries as in the plain run. The watch event, which comes before any refresh,
    // is not lost to panes that appear late.
    EXPECT_EQ(script.taken.size(), 6U);
}

TEST_F(EventLogShell, AFailedWriteIsToldOnceAndNoLineIsLost) {
    const std::error_code full(ERROR_LOG_FILE_FULL, std::system_category());
    // The first two reports, the watch event and the first start, are refused; the later ones
    // succeed. That gives six reports and four entries taken.
    script.answers = {full, full};
    const auto [log, notices] = Run();
    // The pane does not depend on the event log: the line of the refused start is there too.
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    EXPECT_EQ(script.reports, 6);
    EXPECT_EQ(script.taken.size(), 4U);
    // Two writes failed but only one notice appears, so a full log does not repeat itself in the
    // window.
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_NE(notices[0].find("the event log does not take"), std::string::npos) << notices[0];
}

TEST_F(EventLogShell, NothingIsWrittenWhereTheSourceIsNotRegistered) {
    script.registered = false;
    const auto [log, notices] = Run();
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    // No report is even tried, rather than tried and refused.
    EXPECT_EQ(script.reports, 0);
}

TEST(EventLogEntry, TextWithoutAnEventsFieldsIsNoEntry) {
    EXPECT_EQ(EventLogEntryOf("a line\n", {}), std::nullopt);
    // Naming the event is not enough: without the other fields the strings of an entry could not
    // be filled.
    EXPECT_EQ(EventLogEntryOf("a line\n", {{"TARNWELD_EVENT", "start"}}), std::nullopt);
}

// The message table inside the built program, as a reader of the log renders an entry: each id
// with the strings the program writes for it.
TEST(EventMessages, TheProgramsMessageTableRendersEachEventWithItsStrings) {
    const std::wstring program = ToUtf16(windows_testing::ProgramPath());
    // Mapped as a data file, the program's resources can be read without running any of its code.
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const std::wstring startLine = L"12:00:00\tWS-17\texcel.exe (4242)\t00:00:00\t00:01:35";
    const std::wstring stopLine = L"12:00:00\tWS-17\texcel.exe (4242)\t00:01:35\t00:00:00";
    // The eight strings for machines that end every instance entry. The messages expected below
    // show none of them, so a wrong position in the table would bring one into the text.
    const std::vector<std::wstring> machines = {L"excel.exe",
                                                L"WS-17",
                                                L"0123456789abcdef0123456789abcdef",
                                                L"1797683696",
                                                L"1797600000000000",
                                                L"1797600000123456",
                                                L"WS-17\\ann",
                                                L"1"};
    // Builds the thirteen strings of an instance entry: five for people, then the eight for
    // machines. Only the seconds and the line differ between the cases.
    const auto instance = [&](const std::wstring& seconds, const std::wstring& line) {
        std::vector<std::wstring> strings = {L"excel.exe", L"4242", L"WS-17", seconds, line};
        strings.insert(strings.end(), machines.begin(), machines.end());
        return strings;
    };
    const std::vector<std::wstring> monitor = {L"WS-17", L"WS-17",
                                               L"0123456789abcdef0123456789abcdef", L"1797683696",
                                               L"1797600000000000"};
    std::vector<std::wstring> watch = monitor;
    // The watch entry adds the interval, the version and the names in both forms to the monitor's
    // five strings, nine in all.
    watch.insert(watch.end(),
                 {L"2000", L"1.0.0", L"excel.exe\nwinword.exe", L"excel.exe\nwinword.exe"});
    // The messages end lines with CR LF, while the watched names keep the plain line feeds between
    // them, as they arrive in one string.
    const struct {
        DWORD id;
        std::vector<std::wstring> strings;
        const wchar_t* expected;
    } cases[] = {
        {kStartEventId, instance(L"95", startLine),
         L"excel.exe (process 4242) started on WS-17 after 95 seconds idle.\r\n"
         L"12:00:00\tWS-17\texcel.exe (4242)\t00:00:00\t00:01:35\r\n"},
        {kStopEventId, instance(L"95", stopLine),
         L"excel.exe (process 4242) stopped on WS-17 after running 95 seconds.\r\n"
         L"12:00:00\tWS-17\texcel.exe (4242)\t00:01:35\t00:00:00\r\n"},
        {kWatchEventId, watch,
         L"Tarnweld 1.0.0 began watching on WS-17 every 2000 ms. Watched names:\r\n"
         L"excel.exe\nwinword.exe\r\n"},
        {kCheckpointEventId, monitor, L"Tarnweld still watches on WS-17.\r\n"},
        {kUnwatchedEventId, instance(L"95", L""),
         L"excel.exe (process 4242) still ran on WS-17 when watching ended, after running 95 "
         L"seconds.\r\n"},
        {kEndEventId, monitor, L"Tarnweld stopped watching on WS-17.\r\n"},
        {kNoticeEventId,
         {L"the process list cannot be read"},
         L"Tarnweld: the process list cannot be read\r\n"},
    };
    for (const auto& c : cases) {
        // With the argument array flag, FormatMessageW takes a plain array of pointer-sized values
        // instead of a real va_list, hence the casts. The pointers lead into the strings of the
        // case, which stay alive through the call.
        std::vector<DWORD_PTR> strings;
        for (const std::wstring& text : c.strings) {
            strings.push_back(reinterpret_cast<DWORD_PTR>(text.c_str()));
        }
        wchar_t text[1024] = L"";
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module,
                           c.id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 1024,
                           reinterpret_cast<va_list*>(strings.data()));
        // The length leaves out the terminating null. On failure it is zero, so an id missing from
        // the table shows up as an empty text.
        EXPECT_EQ(std::wstring(text, length), c.expected) << c.id;
    }
    FreeLibrary(module);
}

// Where the source is registered, the event log takes why the program cannot go on, without
// the program's name that its sentence gives already; no box comes up to wait for.
TEST(TellWithoutStandardHandlesTest, ARegisteredSourceTakesTheWordAsAWarning) {
    EventLogScript script;
    FakeEventLog eventLog(script);
    // Both the leading "tarnweld: " and the final line feed are gone from the string that the log
    // receives.
    TellWithoutStandardHandles("tarnweld: TARNWELD_UI=stream: no output; ending.\n", eventLog);
    EXPECT_EQ(script.taken, (std::vector<EventLogEntry>{{kNoticeEventId,
                                                         {"TARNWELD_UI=stream: no output; ending."},
                                                         EventLogEntry::Type::Warning}}));
}

// The system's log under a source of this test's own, so that no other test sees it.
class SystemEventLogTest : public ::testing::Test {
protected:
    // Runs after each test, even one that failed halfway, so no key stays behind. A key that was
    // never made only gives an error code, which is ignored.
    ~SystemEventLogTest() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()); }

    // Creates the source's key, or opens it if it is there, so a test can call this first without
    // the message file and then with it. Writing below HKEY_LOCAL_MACHINE needs administrator
    // rights.
    void Register(bool withMessageFile) {
        HKEY created = nullptr;
        // A failed assertion leaves only this helper, not the test that called it; the test goes
        // on to its next check.
        ASSERT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, key.c_str(), 0, nullptr, 0, KEY_SET_VALUE,
                                  nullptr, &created, nullptr),
                  ERROR_SUCCESS);
        if (withMessageFile) {
            const std::wstring program = ToUtf16(windows_testing::ProgramPath());
            RegSetValueExW(created, L"EventMessageFile", 0, REG_EXPAND_SZ,
                           reinterpret_cast<const BYTE*>(program.c_str()),
                           static_cast<DWORD>((program.size() + 1) * sizeof(wchar_t)));
        }
        RegCloseKey(created);
    }

    // The process id keeps test programs that run at the same time apart. This member must stay
    // above key, which is built from it.
    const std::string source = "TarnweldTest" + std::to_string(GetCurrentProcessId());
    const std::wstring key =
        L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + ToUtf16(source);
};

TEST_F(SystemEventLogTest, RegisteredOnlyWithAKeyThatNamesTheMessageFile) {
    EXPECT_FALSE(SystemEventLog(source).SourceRegistered());
    // The key alone is not enough: without a message file a reader of the log could not render the
    // entries.
    Register(false);
    EXPECT_FALSE(SystemEventLog(source).SourceRegistered());
    Register(true);
    // A new object is made after each change to the registry, so no answer can come from an
    // earlier look.
    SystemEventLog log(source);
    EXPECT_TRUE(log.SourceRegistered());
    // False means success here, as the result is an error code. The entry has the thirteen strings
    // of a real start, with "-" for unknown process details.
    EXPECT_FALSE(log.Report(
        {kStartEventId,
         {"tw.exe", "7", "WS", "0", "line", "tw.exe", "WS", "0123456789abcdef0123456789abcdef",
          "1797683696", "1797600000000000", "-", "-", "-"}}));
}

}  // namespace
}  // namespace tarnweld::ui
