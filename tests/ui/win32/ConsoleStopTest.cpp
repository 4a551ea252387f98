#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <string>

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
TEST(ConsoleStopTest, CtrlBreakStopsAndOtherEventsAreLeftToTheSystem) {
    const struct {
        unsigned long event;
        bool taken;
    } cases[] = {
        {CTRL_BREAK_EVENT, true}, {CTRL_LOGOFF_EVENT, false}, {CTRL_SHUTDOWN_EVENT, false}};
    ConsoleStop stop;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.event);
        EXPECT_EQ(ConsoleStop::OnConsoleEvent(c.event), c.taken);
        EXPECT_EQ(stop.WaitForStop(0), c.taken);
    }
}

// The system ends the program when the handler returns: it returns only once the stop has run
// its course, which the end of the stop object marks.
TEST(ConsoleStopTest, TheConsoleClosingStopsAndHoldsTheProgramUntilTheStopIsDone) {
    auto stop = std::make_unique<ConsoleStop>();
    std::atomic<bool> returned = false;
    auto handler = std::async(std::launch::async, [&returned] {
        const bool taken = ConsoleStop::OnConsoleEvent(CTRL_CLOSE_EVENT);
        returned = true;
        return taken;
    });
    ASSERT_TRUE(stop->WaitForStop(10'000));
    EXPECT_FALSE(returned) << "the handler let the system end the program before the stop ran";
    stop.reset();
    EXPECT_TRUE(handler.get());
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

}  // namespace
}  // namespace tarnweld::ui
