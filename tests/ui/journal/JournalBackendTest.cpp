#include "ui/journal/JournalBackend.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "TickingDialog.h"
#include "stream/ScriptedOutput.h"
#include "ui/StopRequests.h"
#include "ui/stream/StreamBackend.h"

namespace tarnweld::ui {
namespace {

using Entry = std::vector<std::string>;

// What the fake journal was told to answer, and what it took. The journal's sending thread
// reaches it too.
struct JournalScript {
    // While full, every send is answered that there is no room, as by a journal that stopped
    // reading.
    void Fill() {
        const std::lock_guard lock(mutex);
        full = true;
    }
    void Drain() {
        const std::lock_guard lock(mutex);
        full = false;
        changed.notify_all();
    }
    bool WaitForTaken(std::size_t entries) {
        std::unique_lock lock(mutex);
        return changed.wait_for(lock, std::chrono::seconds(60),
                                [&] { return taken.size() >= entries; });
    }
    std::vector<std::string> Messages() {
        const std::lock_guard lock(mutex);
        std::vector<std::string> messages;
        for (const Entry& entry : taken) {
            messages.push_back(entry.front());
        }
        return messages;
    }

    std::error_code probe;
    std::deque<std::error_code> answers;  // one a send, in order; success once they run out
    std::vector<Entry> taken;
    bool full = false;
    bool interrupted = false;
    std::mutex mutex;
    std::condition_variable changed;
};

class FakeJournal final : public Journal {
public:
    explicit FakeJournal(JournalScript& journalScript) : script(journalScript) {}

    std::error_code Probe() override { return script.probe; }
    std::error_code Send(std::span<const std::string> fields) override {
        const std::lock_guard lock(script.mutex);
        if (script.full) {
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
        std::error_code answer;
        if (!script.answers.empty()) {
            answer = script.answers.front();
            script.answers.pop_front();
        }
        if (!answer) {
            script.taken.emplace_back(fields.begin(), fields.end());
            script.changed.notify_all();
        }
        return answer;
    }
    void WaitForRoom() override {
        std::unique_lock lock(script.mutex);
        script.changed.wait(lock, [this] { return !script.full || script.interrupted; });
        script.interrupted = false;
    }
    void Interrupt() override {
        const std::lock_guard lock(script.mutex);
        script.interrupted = true;
        script.changed.notify_all();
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
                                            std::make_unique<NoStop>()));
    }

    // Runs the main dialog, which adds one of these texts to its log on each tick and then does
    // what the test says; returns the text the log held at the end.
    std::string RunWithLines(Backend& backend, const std::vector<std::string>& lines,
                             const TextFields& fields = {},
                             const std::function<void(TickingDialog&)>& afterEach = {}) {
        TickingDialog dialog(backend);
        std::string kept;
        dialog.onTick = [&](TickingDialog& self) {
            const auto tick = static_cast<std::size_t>(self.ticks);
            self.log.AppendText(lines[tick - 1], fields);
            kept = self.log.GetWindowText();
            if (afterEach) {
                afterEach(self);
            }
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
TEST_F(JournalBackendTest, WhatTheJournalCannotBeReachedForGoesOutAndIsToldOnce) {
    const auto backend = Start();
    script.answers = {{}, Refused(), Refused(), {}, NoSocket()};
    RunWithLines(*backend, {"1\n", "2\n", "3\n", "4\n", "5\n"});
    EXPECT_EQ(out.Text(), "2\n3\n5\n");
    EXPECT_EQ(script.Messages(), (std::vector<std::string>{"MESSAGE=1", "MESSAGE=4"}));
    EXPECT_EQ(LinesIn(err.Text()), 1) << err.Text();
    EXPECT_NE(err.Text().find("Connection refused"), std::string::npos) << err.Text();
}

// Through the error output's queue, so that a stuck error output cannot hold the start.
TEST_F(JournalBackendTest, AJournalAwayFromTheStartIsToldAtOnceAndOnlyThen) {
    script.probe = NoSocket();
    script.answers = {NoSocket(), NoSocket()};
    err.Block();
    const auto backend = Start();
    err.Unblock();
    const std::string told =
        "tarnweld: the journal cannot be reached (No such file or directory): the log lines it "
        "does not take go to standard output\n";
    EXPECT_TRUE(err.WaitFor(told));
    backend->MessageBox("usage", "Parameters error");
    RunWithLines(*backend, {"1\n", "2\n"});
    EXPECT_EQ(out.Text(), "1\n2\n");
    EXPECT_EQ(err.Text(), told + "Parameters error\nusage\n") << "the told failure, nothing more";
}

// The refreshes go on while the journal does not read, and it gets every line, in order, once
// it reads again.
TEST_F(JournalBackendTest, AJournalThatStopsReadingHoldsNothingAndGetsEveryLineLater) {
    const auto backend = Start();
    script.Fill();
    RunWithLines(*backend, {"1\n", "2\n", "3\n"}, {}, [this](TickingDialog& self) {
        if (self.ticks == 3) {
            script.Drain();
            EXPECT_TRUE(script.WaitForTaken(3));
        }
    });
    EXPECT_EQ(script.Messages(), (std::vector<std::string>{"MESSAGE=1", "MESSAGE=2", "MESSAGE=3"}));
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "");
}

TEST_F(JournalBackendTest, WhatAJournalThatDoesNotReadKeepsBeyondTheBoundIsDroppedWithAWord) {
    const auto backend = Start();
    script.Fill();
    RunWithLines(*backend, {"1\n", "2\n", "3\n", "4\n", "5\n"}, {}, [this](TickingDialog& self) {
        if (self.ticks == 1) {
            self.log.LimitLines(2);
        }
        if (self.ticks == 5) {
            script.Drain();
            EXPECT_TRUE(err.WaitFor("takes the log again"));
        }
    });
    const std::vector<std::string> messages = script.Messages();
    ASSERT_EQ(messages.size(), 2U);
    EXPECT_EQ(messages.back(), "MESSAGE=5");
    EXPECT_EQ(err.Text(),
              "tarnweld: the journal does not take the log; the oldest lines it has not taken are "
              "dropped beyond the newest 2\n"
              "tarnweld: the journal takes the log again; 3 older lines were dropped\n");
    EXPECT_EQ(out.Text(), "");
}

// At the end, what a journal that does not read has not taken goes to the stream: the end is
// not held, and no line is lost.
TEST_F(JournalBackendTest, AtTheEndWhatTheJournalHasNotTakenGoesOutWithAWord) {
    const auto backend = Start();
    script.Fill();
    RunWithLines(*backend, {"1\n", "2\n", "3\n"});
    EXPECT_TRUE(script.Messages().empty());
    EXPECT_EQ(out.Text(), "1\n2\n3\n");
    EXPECT_EQ(err.Text(),
              "tarnweld: 3 log lines were not taken by the journal before the end: they go to "
              "standard output\n");
}

// The monitor's own events have no line: each is an entry with a sentence of its own as the
// message, and the stream shows nothing of them, not even where the journal does not take them.
TEST_F(JournalBackendTest, AnEventWithoutALineIsAnEntryOfItsOwnAndNeverALine) {
    const TextFields end = {{"TARNWELD_EVENT", "end"},
                            {"TARNWELD_COMPUTER",
                             "WS\x1b"
                             "1"}};
    for (const bool full : {false, true}) {
        SCOPED_TRACE(full);
        JournalScript journal;
        ScriptedOutput lines;
        ScriptedOutput errors;
        auto backend = std::make_unique<JournalBackend>(
            std::make_unique<FakeJournal>(journal),
            std::make_unique<StreamBackend>(lines.Sink(), errors.Sink(), false,
                                            std::make_unique<NoStop>()));
        if (full) {
            journal.Fill();
        }
        TickingDialog dialog(*backend);
        dialog.onTick = [&](TickingDialog& self) {
            self.log.RecordEvent(end);
            self.EndDialog(kIdOk);
        };
        EXPECT_EQ(dialog.DoModal(), kIdOk);
        backend->Finish();
        EXPECT_EQ(journal.taken.size(), full ? 0U : 1U);
        if (!full) {
            EXPECT_EQ(journal.taken[0],
                      (Entry{"MESSAGE=Tarnweld stopped watching on WS\\x1b1.", "PRIORITY=6",
                             "SYSLOG_IDENTIFIER=tarnweld", "TARNWELD_EVENT=end",
                             "TARNWELD_COMPUTER=WS\x1b"
                             "1"}));
        }
        EXPECT_EQ(lines.Text(), "");
        EXPECT_EQ(errors.Text(), "") << "an event is no log line to count as lost";
    }
}

// The sending thread may get no processor before the end (the program runs at the idle class):
// what the journal has room for by then goes from the thread that ends, in order.
TEST_F(JournalBackendTest, AtTheEndWhatTheJournalHasRoomForGoesToItThoughTheSenderHadNoTurn) {
    const auto backend = Start();
    script.Fill();
    RunWithLines(*backend, {"1\n", "2\n"}, {}, [&](TickingDialog& self) {
        if (self.ticks == 2) {
            // Room again, unseen by the sender, which waits to be told.
            const std::lock_guard lock(script.mutex);
            script.full = false;
        }
    });
    EXPECT_EQ(script.Messages(), (std::vector<std::string>{"MESSAGE=1", "MESSAGE=2"}));
    EXPECT_EQ(out.Text(), "");
    EXPECT_EQ(err.Text(), "");
}

}  // namespace
}  // namespace tarnweld::ui
