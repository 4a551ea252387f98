#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <memory>
#include <string>
#include <thread>

#include "ui/win32/ConsoleStop.h"
#include "ui/win32/StandardStreams.h"

#include <windows.h>

namespace tarnweld::ui {
namespace {

TEST(ConsoleStopTest, CtrlCTypedIntoTheConsoleIsOneStopRequest) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    ConsoleStop stop;
    EXPECT_FALSE(stop.WaitForStop(0));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    EXPECT_TRUE(stop.WaitForStop(10'000));
    EXPECT_FALSE(stop.WaitForStop(0)) << "a request is taken once";
}

// Wine sends neither Ctrl-Break nor the closing of the console: the handler is called as the
// system would call it.
TEST(ConsoleStopTest, CtrlBreakStopsAndAnEventItDoesNotKnowIsLeftToTheSystem) {
    const struct {
        unsigned long event;
        bool taken;
    } cases[] = {{CTRL_BREAK_EVENT, true}, {99, false}};
    ConsoleStop stop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(ConsoleStop::OnConsoleEvent(c.event), c.taken);
        EXPECT_EQ(stop.WaitForStop(0), c.taken);
    }
}

// The system ends the program when the handler of the console closing, a logoff or a shutdown
// returns: it returns only once the stop has run its course, which the end of the stop object
// marks.
TEST(ConsoleStopTest, TheConsoleClosingLogoffAndShutdownStopAndHoldTheProgramUntilTheStopIsDone) {
    for (const int event : {CTRL_CLOSE_EVENT, CTRL_LOGOFF_EVENT, CTRL_SHUTDOWN_EVENT}) {
        SCOPED_TRACE(event);
        auto stop = std::make_unique<ConsoleStop>();
        std::atomic<bool> returned = false;
        auto handler = std::async(std::launch::async, [&returned, event] {
            const bool taken = ConsoleStop::OnConsoleEvent(static_cast<unsigned long>(event));
            returned = true;
            return taken;
        });
        ASSERT_TRUE(stop->WaitForStop(10'000));
        EXPECT_FALSE(returned) << "the handler let the system end the program before the stop ran";
        stop.reset();
        EXPECT_TRUE(handler.get());
    }
}

// Passes Ctrl-C on as the console closing, the way the system calls a handler: on its own
// thread, with its lock held. Wine sends no close event of its own.
BOOL WINAPI CtrlCAsClose(DWORD event) {
    return event == CTRL_C_EVENT && ConsoleStop::OnConsoleEvent(CTRL_CLOSE_EVENT) ? TRUE : FALSE;
}

TEST(ConsoleStopTest, TheStopEndsWhileTheSystemHoldsTheHandlerOfTheClosingConsole) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    auto stop = std::make_unique<ConsoleStop>();
    // The handler added last is called first.
    ASSERT_TRUE(SetConsoleCtrlHandler(CtrlCAsClose, TRUE));
    ASSERT_TRUE(GenerateConsoleCtrlEvent(CTRL_C_EVENT, 0));
    ASSERT_TRUE(stop->WaitForStop(10'000));
    // On a thread that owns the stop, so that a stop that never ends leaves nothing behind.
    std::packaged_task<void()> end([owned = std::move(stop)]() mutable { owned.reset(); });
    auto ended = end.get_future();
    std::thread(std::move(end)).detach();
    ASSERT_EQ(ended.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the stop waits for the system's lock, which the handler holds waiting for the stop";
    EXPECT_TRUE(SetConsoleCtrlHandler(CtrlCAsClose, FALSE));
}

// Restores the standard output handle as it was.
class StandardOutputScope {
public:
    explicit StandardOutputScope(HANDLE replacement) : saved(GetStdHandle(STD_OUTPUT_HANDLE)) {
        SetStdHandle(STD_OUTPUT_HANDLE, replacement);
    }
    ~StandardOutputScope() { SetStdHandle(STD_OUTPUT_HANDLE, saved); }
    StandardOutputScope(const StandardOutputScope&) = delete;
    StandardOutputScope& operator=(const StandardOutputScope&) = delete;

private:
    HANDLE saved;
};

TEST(StandardStreamsTest, WritesAreWrittenGoneOrFailingAsTheOutputIs) {
    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    ASSERT_TRUE(CreatePipe(&readEnd, &writeEnd, nullptr, 0));
    {
        const StandardOutputScope scope(writeEnd);
        const LogOutput::Sink sink = StandardHandleSink(StandardStream::Output);
        const WriteOutcome written = sink("line\n");
        EXPECT_EQ(written.kind, WriteOutcome::Kind::Written);
        EXPECT_EQ(written.bytes, 5U);
        CloseHandle(readEnd);
        const WriteOutcome gone = sink("line\n");
        EXPECT_EQ(gone.kind, WriteOutcome::Kind::Gone) << gone.reason;
        EXPECT_FALSE(gone.reason.empty());
    }
    CloseHandle(writeEnd);
    {
        const StandardOutputScope scope(nullptr);
        EXPECT_EQ(StandardHandleSink(StandardStream::Output)({}).kind, WriteOutcome::Kind::Gone);
    }
}

// A read that waits in the pipe from the start, so that whatever the writes do reaches it.
TEST(StandardStreamsTest, AnEmptyTextReachesNoReader) {
    const std::wstring name =
        L"\\\\.\\pipe\\tarnweld-test-" + std::to_wstring(GetCurrentProcessId());
    const HANDLE readEnd =
        CreateNamedPipeW(name.c_str(), PIPE_ACCESS_INBOUND | FILE_FLAG_OVERLAPPED,
                         PIPE_TYPE_BYTE | PIPE_WAIT, 1, 4096, 4096, 0, nullptr);
    ASSERT_NE(readEnd, INVALID_HANDLE_VALUE);
    const HANDLE writeEnd =
        CreateFileW(name.c_str(), GENERIC_WRITE, 0, nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(writeEnd, INVALID_HANDLE_VALUE);
    OVERLAPPED reading{};
    reading.hEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    char buffer[16] = {};
    DWORD read = 0;
    ASSERT_FALSE(ReadFile(readEnd, buffer, sizeof buffer, &read, &reading));
    ASSERT_EQ(GetLastError(), DWORD{ERROR_IO_PENDING});
    {
        const StandardOutputScope scope(writeEnd);
        const LogOutput::Sink sink = StandardHandleSink(StandardStream::Output);
        EXPECT_EQ(sink({}).kind, WriteOutcome::Kind::Written);
        EXPECT_EQ(sink("x\n").kind, WriteOutcome::Kind::Written);
    }
    ASSERT_TRUE(GetOverlappedResult(readEnd, &reading, &read, TRUE));
    EXPECT_EQ(std::string(buffer, read), "x\n") << "the reader was woken by the empty text";
    CloseHandle(reading.hEvent);
    CloseHandle(writeEnd);
    CloseHandle(readEnd);
}

// The console of the test's own takes bytes in a code page that is not UTF-8: only characters
// written as characters show as they are.
TEST(StandardStreamsTest, AConsoleShowsTheCharactersOfTheText) {
    FreeConsole();
    ASSERT_TRUE(AllocConsole());
    const HANDLE console =
        CreateFileW(L"CONOUT$", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                    nullptr, OPEN_EXISTING, 0, nullptr);
    ASSERT_NE(console, INVALID_HANDLE_VALUE);
    CONSOLE_SCREEN_BUFFER_INFO before{};
    ASSERT_TRUE(GetConsoleScreenBufferInfo(console, &before));
    const std::string text = "tw-\xc3\xbc\xe2\x9c\x93\xd0\xb6";  // tw-ü✓ж
    {
        const StandardOutputScope scope(console);
        const WriteOutcome written = StandardHandleSink(StandardStream::Output)(text);
        EXPECT_EQ(written.kind, WriteOutcome::Kind::Written);
        EXPECT_EQ(written.bytes, text.size());
    }
    std::wstring shown(6, L'\0');
    DWORD read = 0;
    ASSERT_TRUE(
        ReadConsoleOutputCharacterW(console, shown.data(), 6, before.dwCursorPosition, &read));
    EXPECT_EQ(shown, L"tw-\u00fc\u2713\u0436");
    CloseHandle(console);
}

}  // namespace
}  // namespace tarnweld::ui
