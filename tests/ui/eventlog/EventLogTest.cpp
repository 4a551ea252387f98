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
#include "ui/win32/WideText.h"

#include <windows.h>
// The backend's own name, not the system's.
#undef MessageBox

namespace tarnweld::ui {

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
    int reports = 0;
};

class FakeEventLog final : public EventLog {
public:
    explicit FakeEventLog(EventLogScript& eventLogScript) : script(eventLogScript) {}

    bool SourceRegistered() override { return script.registered; }
    std::error_code Report(const EventLogEntry& entry) override {
        ++script.reports;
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

    PaneWindow* Control(int id) override { return running ? Wrapped().Control(id) : nullptr; }
    int RunModal(DialogEvents& events) override {
        running = true;
        return WrappingDialogWindow::RunModal(events);
    }

private:
    bool running = false;
};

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
        MemoryBackend& shown = *memory;
        std::unique_ptr<Backend> memoryOrLater;
        if (panesWhenRun) {
            memoryOrLater = std::make_unique<PanesWhenRunBackend>(std::move(memory));
        } else {
            memoryOrLater = std::move(memory);
        }
        const std::unique_ptr<Backend> backend =
            WithEventLog(std::make_unique<FakeEventLog>(script), std::move(memoryOrLater));
        std::pair<std::string, std::vector<std::string>> result;
        shown.whileModal = [&](MemoryDialogWindow& window) {
            RefreshAt(window, 2000, {});
            RefreshAt(window, 5000, {{"tw.exe", 7}, {"other.exe", 8}});
            RefreshAt(window, 7000, {{"tw.exe", 7}});
            RefreshAt(window, 9000, {});
            RefreshAt(window, 12'000, {{"tw.exe", 9}});
            result = {window.PaneText(kIdLogPane), window.notices};
        };
        CWatchDlg dialog(*backend, system.platform, {"tarnweld", "2000", "tw.exe"});
        dialog.DoModal();
        return result;
    }

    void RefreshAt(MemoryDialogWindow& window, std::uint32_t tick,
                   std::vector<fakes::FakeProcess> running) {
        system.workstation.tick = tick;
        system.processes.processes = std::move(running);
        window.FireTimers();
    }

    static std::vector<std::string> Lines(const std::string& text) {
        std::vector<std::string> lines;
        for (std::size_t at = 0; at < text.size();) {
            const std::size_t end = text.find('\n', at);
            lines.push_back(text.substr(at, end - at));
            at = end + 1;
        }
        return lines;
    }

    fakes::FakePlatform system;
    EventLogScript script;
};

TEST_F(EventLogShell, EachStartAndStopIsOneEntryWithTheJournalsValuesInTheDocumentedOrder) {
    const auto [log, notices] = Run();
    const std::vector<std::string> lines = Lines(log);
    ASSERT_EQ(lines.size(), 3U) << log;
    EXPECT_EQ(script.taken, (std::vector<EventLogEntry>{
                                {kStartEventId, {"tw.exe", "7", "WORKSTATION", "0", lines[0]}},
                                {kStopEventId, {"tw.exe", "7", "WORKSTATION", "2", lines[1]}},
                                {kStartEventId, {"tw.exe", "9", "WORKSTATION", "3", lines[2]}}}));
    EXPECT_TRUE(notices.empty());
}

TEST_F(EventLogShell, AWindowThatMakesItsPanesWhenItRunsWritesEveryEventToo) {
    const auto [log, notices] = Run(true);
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    EXPECT_EQ(script.taken.size(), 3U);
}

TEST_F(EventLogShell, AFailedWriteIsToldOnceAndNoLineIsLost) {
    const std::error_code full(ERROR_LOG_FILE_FULL, std::system_category());
    script.answers = {full, full};
    const auto [log, notices] = Run();
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    EXPECT_EQ(script.reports, 3);
    EXPECT_EQ(script.taken.size(), 1U);
    ASSERT_EQ(notices.size(), 1U);
    EXPECT_NE(notices[0].find("the event log does not take"), std::string::npos) << notices[0];
}

TEST_F(EventLogShell, NothingIsWrittenWhereTheSourceIsNotRegistered) {
    script.registered = false;
    const auto [log, notices] = Run();
    EXPECT_EQ(Lines(log).size(), 3U) << log;
    EXPECT_EQ(script.reports, 0);
}

TEST(EventLogEntry, TextWithoutAnEventsFieldsIsNoEntry) {
    EXPECT_EQ(EventLogEntryOf("a line\n", {}), std::nullopt);
    EXPECT_EQ(EventLogEntryOf("a line\n", {{"TARNWELD_EVENT", "start"}}), std::nullopt);
}

// The message table inside the built program, as a reader of the log renders an entry.
TEST(EventMessages, TheProgramsMessageTableRendersEachEventWithItsStrings) {
    const std::wstring program = ToUtf16(windows_testing::ProgramPath());
    const HMODULE module = LoadLibraryExW(program.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE);
    ASSERT_NE(module, nullptr);
    const struct {
        DWORD id;
        const wchar_t* expected;
    } cases[] = {
        {kStartEventId,
         L"excel.exe (process 4242) started on WS-17 after 95 seconds idle.\r\n"
         L"12:00:00\tWS-17\texcel.exe (4242)\t00:00:00\t00:01:35\r\n"},
        {kStopEventId,
         L"excel.exe (process 4242) stopped on WS-17 after running 95 seconds.\r\n"
         L"12:00:00\tWS-17\texcel.exe (4242)\t00:01:35\t00:00:00\r\n"},
    };
    for (const auto& c : cases) {
        const std::wstring line = c.id == kStartEventId
                                      ? L"12:00:00\tWS-17\texcel.exe (4242)\t00:00:00\t00:01:35"
                                      : L"12:00:00\tWS-17\texcel.exe (4242)\t00:01:35\t00:00:00";
        const DWORD_PTR strings[] = {
            reinterpret_cast<DWORD_PTR>(L"excel.exe"), reinterpret_cast<DWORD_PTR>(L"4242"),
            reinterpret_cast<DWORD_PTR>(L"WS-17"), reinterpret_cast<DWORD_PTR>(L"95"),
            reinterpret_cast<DWORD_PTR>(line.c_str())};
        wchar_t text[512] = L"";
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_HMODULE | FORMAT_MESSAGE_ARGUMENT_ARRAY, module,
                           c.id, MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US), text, 512,
                           reinterpret_cast<va_list*>(const_cast<DWORD_PTR*>(strings)));
        EXPECT_EQ(std::wstring(text, length), c.expected) << c.id;
    }
    FreeLibrary(module);
}

// The system's log under a source of this test's own, so that no other test sees it.
class SystemEventLogTest : public ::testing::Test {
protected:
    ~SystemEventLogTest() override { RegDeleteKeyW(HKEY_LOCAL_MACHINE, key.c_str()); }

    void Register(bool withMessageFile) {
        HKEY created = nullptr;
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

    const std::string source = "TarnweldTest" + std::to_string(GetCurrentProcessId());
    const std::wstring key =
        L"SYSTEM\\CurrentControlSet\\Services\\EventLog\\Application\\" + ToUtf16(source);
};

TEST_F(SystemEventLogTest, RegisteredOnlyWithAKeyThatNamesTheMessageFile) {
    EXPECT_FALSE(SystemEventLog(source).SourceRegistered());
    Register(false);
    EXPECT_FALSE(SystemEventLog(source).SourceRegistered());
    Register(true);
    SystemEventLog log(source);
    EXPECT_TRUE(log.SourceRegistered());
    EXPECT_FALSE(log.Report({kStartEventId, {"tw.exe", "7", "WS", "0", "line"}}));
}

}  // namespace
}  // namespace tarnweld::ui
