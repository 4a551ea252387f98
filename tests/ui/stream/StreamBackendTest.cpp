/*
 * Drives a StreamBackend whose log and error outputs are ScriptedOutputs and whose stop requests
 * the test makes itself. Text appended to a TickingDialog's log has to reach the first output, and
 * message boxes and failures the second. The outputs are written to from another thread, so a test
 * either waits with WaitFor inside a tick or calls Finish before it compares the whole text.
 */
#include "ui/stream/StreamBackend.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "TickingDialog.h"
#include "stream/ScriptedOutput.h"
#include "ui/StopRequests.h"

namespace tarnweld::ui {
namespace {

// A stop that comes only when the test, or the program, asks for one.
class ScriptedStop final : public StopRequests {
public:
    // The exchange takes the request away as it reports it, so one request is answered with true
    // once. The wait time is ignored: the call returns at once.
    bool WaitForStop(int) override { return requested.exchange(false); }
    void Request() override { requested = true; }

    std::atomic<bool> requested = false;
};

TEST(StreamBackendTest, OnlyTheLogGoesOutAndTheUsageBoxToErrors) {
    ScriptedOutput out;
    ScriptedOutput err;
    StreamBackend backend(out.Sink(), err.Sink(), false, std::make_unique<ScriptedStop>());
    // The caption is expected first and the text after it, each ended with a line break of its
    // own.
    backend.MessageBox("Please use it\nlike this", "Parameters error");
    EXPECT_TRUE(err.WaitFor("Parameters error\nPlease use it\nlike this\n"));

    TickingDialog dialog(backend);
    dialog.onTick = [&out](TickingDialog& self) {
        // The third constructor argument is false here, so the escape has to come out as the raw
        // byte.
        self.log.AppendText("line " + std::to_string(self.ticks) + "\t\x1b[2J\n");
        EXPECT_TRUE(out.WaitFor("line " + std::to_string(self.ticks))) << "text goes out at once";
        if (self.ticks == 3) {
            self.EndDialog(kIdOk);
        }
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(backend.Finish(), EXIT_SUCCESS);
    EXPECT_EQ(out.Text(), "line 1\t\x1b[2J\nline 2\t\x1b[2J\nline 3\t\x1b[2J\n");
    EXPECT_EQ(err.Text(), "Parameters error\nPlease use it\nlike this\n");
}

// As Windows' programs read text: every line of both outputs ends in CR LF, escapes included.
TEST(StreamBackendTest, LinesEndAsTheSystemWantsThem) {
    ScriptedOutput out;
    ScriptedOutput err;
    StreamBackend backend(out.Sink(), err.Sink(), true, std::make_unique<ScriptedStop>(), "\r\n");
    backend.MessageBox("Please use it\nlike this", "Parameters error");
    TickingDialog dialog(backend);
    dialog.onTick = [](TickingDialog& self) {
        self.log.AppendText("12:00:00\thost\tone\n12:00:00\thost\tsp\rlit (4)\n");
        self.EndDialog(kIdOk);
    };
    dialog.DoModal();
    EXPECT_EQ(backend.Finish(), EXIT_SUCCESS);
    // Each line feed becomes CR LF, but the carriage return inside "sp\rlit" is part of the text
    // and comes out as the four characters \x0d. Tabs pass unchanged.
    EXPECT_EQ(out.Text(), "12:00:00\thost\tone\r\n12:00:00\thost\tsp\\x0dlit (4)\r\n");
    EXPECT_EQ(err.Text(), "Parameters error\r\nPlease use it\r\nlike this\r\n");
}

TEST(StreamBackendTest, ControlsAreEscapedWhereTheOutputIsATerminal) {
    ScriptedOutput out;
    ScriptedOutput err;
    StreamBackend backend(out.Sink(), err.Sink(), true, std::make_unique<ScriptedStop>());
    TickingDialog dialog(backend);
    dialog.onTick = [](TickingDialog& self) {
        self.log.AppendText("12:00:00\thost\tevil\x1b]0;x\x07 (4)\n");
        self.EndDialog(kIdOk);
    };
    dialog.DoModal();
    backend.Finish();
    EXPECT_EQ(out.Text(), "12:00:00\thost\tevil\\x1b]0;x\\x07 (4)\n");
}

TEST(StreamBackendTest, AStopRequestIsTheCloseBox) {
    ScriptedOutput out;
    ScriptedOutput err;
    auto stop = std::make_unique<ScriptedStop>();
    // The reference is taken before the pointer is moved into the backend; it stays good as long
    // as the backend keeps the object.
    ScriptedStop& requests = *stop;
    StreamBackend backend(out.Sink(), err.Sink(), false, std::move(stop));
    TickingDialog dialog(backend);
    // Tick 1 stores false and tick 2 stores true, so the dialog must close after exactly two
    // ticks.
    dialog.onTick = [&requests](TickingDialog& self) { requests.requested = self.ticks == 2; };
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.ticks, 2);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
}

// A reader that went away ends the program with a failure and a word on the error output.
TEST(StreamBackendTest, AnOutputGoneForGoodClosesTheDialogWithAFailure) {
    ScriptedOutput out;
    ScriptedOutput err;
    StreamBackend backend(out.Sink(), err.Sink(), false, std::make_unique<ScriptedStop>());
    TickingDialog dialog(backend);
    dialog.onTick = [&out](TickingDialog& self) {
        // Only once the writer has tried its output at all is the output one that went away,
        // not one that was closed from the start.
        if (self.ticks == 1) {
            self.log.AppendText("first\n");
            ASSERT_TRUE(out.WaitFor("first\n"));
            // The answer changes only after "first" has been written, so "line" is the first write
            // to fail.
            out.Answer(WriteOutcome::Kind::Gone, "Broken pipe");
            self.log.AppendText("line\n");
        }
    };
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(backend.Finish(), EXIT_FAILURE);
    EXPECT_NE(err.Text().find("standard output is gone (Broken pipe)"), std::string::npos);
}

}  // namespace
}  // namespace tarnweld::ui
