#include "ui/stream/LogOutput.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "stream/ScriptedOutput.h"

namespace tarnweld::ui {
namespace {

using namespace std::chrono_literals;
using Kind = WriteOutcome::Kind;

// A log output on a scripted output, with what it complains of and whether it gave up.
class LogOutputTest : public ::testing::Test {
protected:
    LogOutput::Options Quick() {
        LogOutput::Options options;
        options.retryAfter = 5ms;
        options.finishWithin = 200ms;
        return options;
    }

    LogOutput::Complaints Complaints() {
        return [this](std::string_view line) {
            const std::lock_guard lock(mutex);
            complaints.emplace_back(line);
        };
    }

    std::vector<std::string> Said() {
        const std::lock_guard lock(mutex);
        return complaints;
    }

    ScriptedOutput output;
    std::mutex mutex;
    std::vector<std::string> complaints;
    std::atomic<int> gone = 0;
};

TEST_F(LogOutputTest, TextsGoOutInOrderAndNothingIsSaid) {
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    for (int line = 1; line <= 100; ++line) {
        log.Write("line " + std::to_string(line) + "\n");
    }
    EXPECT_EQ(log.Finish(), EXIT_SUCCESS);
    std::string expected;
    for (int line = 1; line <= 100; ++line) {
        expected += "line " + std::to_string(line) + "\n";
    }
    EXPECT_EQ(output.Text(), expected);
    EXPECT_EQ(Said(), std::vector<std::string>{});
    EXPECT_EQ(gone, 0);
}

// A full disk: the lines wait, the failure is said once, and once the output takes text again
// every line goes out in order and that is said too.
TEST_F(LogOutputTest, AFailingOutputKeepsItsLinesUntilItTakesThemAgain) {
    output.Answer(Kind::Failing, "No space left on device");
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    log.Write("a\n");
    log.Write("b\n");
    while (output.Attempts() < 5) {
        std::this_thread::sleep_for(1ms);
    }
    log.Write("c\n");
    output.Answer(Kind::Written);
    ASSERT_TRUE(output.WaitFor("a\nb\nc\n"));
    EXPECT_EQ(log.Finish(), EXIT_SUCCESS);

    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 2U);
    EXPECT_NE(said[0].find("cannot write the log to standard output (No space left on device)"),
              std::string::npos);
    EXPECT_NE(said[1].find("takes the log again; no line was lost"), std::string::npos);
    EXPECT_EQ(output.Text(), "a\nb\nc\n");
}

TEST_F(LogOutputTest, AnOutputGoneForGoodIsSaidAndEndsTheProgramWithAFailure) {
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    log.Write("taken\n");
    ASSERT_TRUE(output.WaitFor("taken\n"));
    output.Answer(Kind::Gone, "Broken pipe");
    log.Write("lost\n");
    while (gone == 0) {
        std::this_thread::sleep_for(1ms);
    }
    log.Write("after\n");
    EXPECT_EQ(log.Finish(), EXIT_FAILURE);
    EXPECT_EQ(gone, 1);
    // The line made after it went is not delivered either: the end counts it with the rest.
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 2U);
    EXPECT_NE(said[0].find("standard output is gone (Broken pipe); 1 log line was not written"),
              std::string::npos);
    EXPECT_EQ(said[1], "tarnweld: 2 log lines were not written: standard output is gone");
}

// A watch that tells the output has gone when the test says so.
struct TestWatch {
    LogOutput::WatchForGone Start() {
        return [this](std::function<void(std::string)> gone) {
            tell = std::move(gone);
            return std::make_unique<GoneWatch>();
        };
    }
    std::function<void(std::string)> tell;
};

// A hang-up between lines ends the program at once, a line or none waiting; what was dropped
// before counts among what was not written.
TEST_F(LogOutputTest, AnOutputThatGoesBetweenLinesIsSaidAtOnce) {
    for (const bool dropped : {false, true}) {
        SCOPED_TRACE(dropped ? "lines dropped before" : "nothing lost before");
        ScriptedOutput out;
        TestWatch watch;
        LogOutput::Options options = Quick();
        options.watchForGone = watch.Start();
        {
            const std::lock_guard lock(mutex);
            complaints.clear();
        }
        gone = 0;
        LogOutput log(
            out.Sink(), Complaints(), [this] { ++gone; }, options);
        while (out.Attempts() < 1) {  // the writer's first look at the output
            std::this_thread::sleep_for(1ms);
        }
        if (dropped) {
            out.Block();
            log.LimitPending(2);
            log.Write("a\n");
            while (out.Attempts() < 2) {  // the first line, on its way
                std::this_thread::sleep_for(1ms);
            }
            log.Write("b\n");
            log.Write("c\n");
            out.Unblock();
            // Said once the writer is idle again.
            while (Said().size() < 2) {
                std::this_thread::sleep_for(1ms);
            }
            EXPECT_EQ(out.Text(), "a\nc\n");
        }
        ASSERT_TRUE(watch.tell);
        watch.tell("hung up");
        EXPECT_EQ(gone, 1);
        log.Write("after\n");
        EXPECT_EQ(log.Finish(), EXIT_FAILURE);
        const std::vector<std::string> said = Said();
        ASSERT_EQ(said.size(), dropped ? 4U : 2U);
        EXPECT_EQ(said[dropped ? 2 : 0],
                  dropped ? "tarnweld: standard output is gone (hung up); 1 log line was not "
                            "written; ending"
                          : "tarnweld: standard output is gone (hung up); ending");
        EXPECT_EQ(said.back(), dropped ? "tarnweld: 2 log lines were not written: standard "
                                         "output is gone"
                                       : "tarnweld: 1 log line was not written: standard output "
                                         "is gone");
    }
}

TEST_F(LogOutputTest, AnOutputClosedFromTheStartEndsTheProgramAtOnce) {
    output.Answer(Kind::Gone, "Bad file descriptor");
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    while (gone == 0) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(log.Finish(), EXIT_FAILURE);
    ASSERT_EQ(Said().size(), 1U);
    EXPECT_NE(Said()[0].find("standard output is closed (Bad file descriptor)"), std::string::npos);
}

// A reader that stopped reading: writing never waits on it, the oldest lines beyond the bound
// go with a word, and finishing does not wait for it longer than it said. The end counts every
// line that did not go out, those dropped before included.
TEST_F(LogOutputTest, ABlockedOutputNeverHoldsTheWriterAndFinishingSaysWhatWasLeft) {
    output.Block();
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    log.LimitPending(3);
    for (int line = 1; line <= 10; ++line) {
        log.Write("line " + std::to_string(line) + "\n");
    }
    EXPECT_EQ(log.Finish(), EXIT_FAILURE);
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 2U);
    EXPECT_NE(said[0].find("the oldest lines it has not taken are dropped beyond the newest 3"),
              std::string::npos);
    EXPECT_EQ(said[1],
              "tarnweld: 10 log lines were not written: standard output did not take them");
    output.Unblock();
    EXPECT_EQ(gone, 0);
}

// Lines dropped beyond the bound are lost, even though the output takes the rest later.
TEST_F(LogOutputTest, LinesDroppedBeyondTheBoundEndInAFailureThoughTheRestWentOut) {
    output.Block();
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, Quick());
    log.LimitPending(3);
    for (int line = 1; line <= 10; ++line) {
        log.Write("line " + std::to_string(line) + "\n");
    }
    output.Unblock();
    ASSERT_TRUE(output.WaitFor("line 8\nline 9\nline 10\n"));
    EXPECT_EQ(log.Finish(), EXIT_FAILURE);
    const std::vector<std::string> said = Said();
    ASSERT_EQ(said.size(), 3U);
    EXPECT_NE(said[1].find("takes the log again; 7 older lines were dropped"), std::string::npos);
    EXPECT_EQ(said[2], "tarnweld: 7 log lines were not written: standard output did not take them");
}

// An output that takes text again while the writer waits to retry is not left waiting: the
// lines go out when the program ends, and nothing is lost.
TEST_F(LogOutputTest, FinishingGivesAFailingOutputOneMoreTryAtOnce) {
    output.Answer(Kind::Failing, "No space left on device");
    LogOutput::Options options;
    options.retryAfter = 1h;
    options.finishWithin = 10s;
    LogOutput log(
        output.Sink(), Complaints(), [this] { ++gone; }, options);
    log.Write("kept\n");
    while (output.Attempts() < 2) {  // the probe, then the line
        std::this_thread::sleep_for(1ms);
    }
    output.Answer(Kind::Written);
    EXPECT_EQ(log.Finish(), EXIT_SUCCESS);
    EXPECT_EQ(output.Text(), "kept\n");
}

}  // namespace
}  // namespace tarnweld::ui
