#include "ui/journal/JournalBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <deque>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "TickingDialog.h"
#include "stream/ScriptedOutput.h"
#include "ui/StopRequests.h"
#include "ui/stream/StreamBackend.h"

namespace tarnweld::ui {
namespace {

using Entry = std::vector<std::string>;

// What the fake journal was told to answer, and what it took.
struct JournalScript {
    std::error_code probe;
    std::deque<std::error_code> answers;  // one a send, in order; success once they run out
    std::vector<Entry> taken;
};

class FakeJournal final : public Journal {
public:
    explicit FakeJournal(JournalScript& journalScript) : script(journalScript) {}

    std::error_code Probe() override { return script.probe; }
    std::error_code Send(std::span<const std::string> fields) override {
        std::error_code answer;
        if (!script.answers.empty()) {
            answer = script.answers.front();
            script.answers.pop_front();
        }
        if (!answer) {
            script.taken.emplace_back(fields.begin(), fields.end());
        }
        return answer;
    }

private:
    JournalScript& script;
};

class NoStop final : public StopRequests {
public:
    bool WaitForStop(int) override { return false; }
    void Request() override {}
};

std::error_code Refused() {
    return {ECONNREFUSED, std::system_category()};
}

std::error_code NoSocket() {
    return {ENOENT, std::system_category()};
}

// The journal front-end over a stream that writes to strings.
class JournalBackendTest : public ::testing::Test {
protected:
    std::unique_ptr<JournalBackend> Start() {
        return std::make_unique<JournalBackend>(
            std::make_unique<FakeJournal>(script),
            std::make_unique<StreamBackend>(out.Sink(), err.Sink(), false,
                                            std::make_unique<NoStop>()),
            complaints);
    }

    // Runs the main dialog, which adds one of these texts to its log on each tick; returns the
    // text the log held at the end.
    std::string RunWithLines(Backend& backend, const std::vector<std::string>& lines,
                             const TextFields& fields = {}) {
        TickingDialog dialog(backend);
        std::string kept;
        dialog.onTick = [&](TickingDialog& self) {
            const auto tick = static_cast<std::size_t>(self.ticks);
            self.log.AppendText(lines[tick - 1], fields);
            kept = self.log.GetWindowText();
            if (tick == lines.size()) {
                self.EndDialog(kIdOk);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        backend.Finish();
        return kept;
    }

    static long LinesIn(const std::string& text) {
        return std::count(text.begin(), text.end(), '\n');
    }

    JournalScript script;
    ScriptedOutput out;
    ScriptedOutput err;
    std::ostringstream complaints;
};

TEST_F(JournalBackendTest, EachLineIsOneEntryWithItsFieldsAndNothingElseGoesOut) {
    const auto backend = Start();
    const std::string binary = "ta\tb\x1b[31m\x9b\n";
    const std::string line = "12:00:00\tWS1\tsleep (7)\t00:00:03\t00:00:00\n";
    const std::string kept =
        RunWithLines(*backend, {line, line}, {{"TARNWELD_PID", "7"}, {"TARNWELD_PROGRAM", binary}});
    const Entry entry = {"MESSAGE=12:00:00\tWS1\tsleep (7)\t00:00:03\t00:00:00", "PRIORITY=6",
                         "SYSLOG_IDENTIFIER=tarnweld", "TARNWELD_PID=7",
                         "TARNWELD_PROGRAM=" + binary};
    EXPECT_EQ(script.taken, (std::vector<Entry>{entry, entry}));
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "");
    EXPECT_EQ(complaints.str(), "");
    EXPECT_EQ(kept, line + line) << "the log keeps its text like every other";
}

TEST_F(JournalBackendTest, ATextWithoutFieldsIsItsMessageAlone) {
    const auto backend = Start();
    RunWithLines(*backend, {"no line end"});
    EXPECT_EQ(
        script.taken,
        (std::vector<Entry>{{"MESSAGE=no line end", "PRIORITY=6", "SYSLOG_IDENTIFIER=tarnweld"}}));
}

// No line is lost and none is written twice; the first failure is told, the others are not,
// and a journal that comes back takes the lines again.
TEST_F(JournalBackendTest, WhatTheJournalDoesNotTakeGoesOutAndIsToldOnce) {
    const auto backend = Start();
    script.answers = {{}, Refused(), Refused(), {}, NoSocket()};
    RunWithLines(*backend, {"1\n", "2\n", "3\n", "4\n", "5\n"});
    EXPECT_EQ(out.Text(), "2\n3\n5\n");
    ASSERT_EQ(script.taken.size(), 2U);
    EXPECT_EQ(script.taken[0][0], "MESSAGE=1");
    EXPECT_EQ(script.taken[1][0], "MESSAGE=4");
    EXPECT_EQ(LinesIn(complaints.str()), 1) << complaints.str();
    EXPECT_NE(complaints.str().find("Connection refused"), std::string::npos) << complaints.str();
}

TEST_F(JournalBackendTest, AJournalAwayFromTheStartIsToldAtOnceAndOnlyThen) {
    script.probe = NoSocket();
    script.answers = {NoSocket(), NoSocket()};
    const auto backend = Start();
    EXPECT_EQ(complaints.str(),
              "tarnweld: the journal cannot be reached (No such file or directory): the log lines "
              "it does not take go to standard output\n");
    backend->MessageBox("usage", "Parameters error");
    RunWithLines(*backend, {"1\n", "2\n"});
    EXPECT_EQ(out.Text(), "1\n2\n");
    EXPECT_EQ(LinesIn(complaints.str()), 1) << "the told failure, nothing more";
    EXPECT_EQ(err.Text(), "Parameters error\nusage\n");
}

}  // namespace
}  // namespace tarnweld::ui
