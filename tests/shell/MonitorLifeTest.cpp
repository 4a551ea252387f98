/*
 * Checks the structured entries a monitor records beside its visible log lines, from the start of
 * watching to the end, and how often process details are read. Tests run the window on fakes, set
 * the tick and the process list, fire a timer and then compare the recorded fields. ValueOf and
 * Events reduce the entries to single values or to the order of events. The fake backend is told
 * to keep entries before Run, since the first one exists when the callback begins.
 */
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ShellHarness.h"

namespace tarnweld::testing {
namespace {

using ui::TextFields;

// The value of a field; empty where there is none.
std::string ValueOf(const TextFields& fields, const std::string& name) {
    // The first match wins, so a name that repeats, such as TARNWELD_WATCHED, has to be compared
    // as a range of fields instead.
    for (const ui::TextField& field : fields) {
        if (field.name == name) {
            return field.value;
        }
    }
    return {};
}

std::vector<std::string> Events(const std::vector<TextFields>& recorded) {
    std::vector<std::string> events;
    for (const TextFields& fields : recorded) {
        // An entry without this field adds an empty string, so positions here stay those of the
        // recorded entries.
        events.push_back(ValueOf(fields, "TARNWELD_EVENT"));
    }
    return events;
}

class MonitorLife : public ::testing::Test {
protected:
    MonitorLife() { harness.backend.keepAppended = true; }

    void RefreshAt(ui::MemoryDialogWindow& window, std::uint32_t tick,
                   std::vector<fakes::FakeProcess> running) {
        // The tick and the process list must be in place before the timer fires, because the
        // refresh reads them then.
        harness.workstation.tick = tick;
        harness.processes.processes = std::move(running);
        window.FireTimer(kRefreshTimer);
    }

    ShellHarness harness;
};

TEST_F(MonitorLife, TheStartOfWatchingNamesTheComputerTheNamesTheIntervalAndTheVersion) {
    harness.Run({"tarnweld", "3000", "vim", "Emacs"}, [&](ui::MemoryDialogWindow& window) {
        const std::vector<TextFields> recorded = window.RecordedIn(kIdLogPane);
        ASSERT_EQ(recorded.size(), 1U);
        const TextFields& watch = recorded[0];
        EXPECT_EQ(TextFields(watch.begin(), watch.begin() + 2),
                  (TextFields{{"TARNWELD_EVENT", "watch"}, {"TARNWELD_COMPUTER", "WORKSTATION"}}));
        EXPECT_EQ(ValueOf(watch, "TARNWELD_TIME"), "1797683696");
        EXPECT_EQ(ValueOf(watch, "TARNWELD_BOOT"), "0123456789abcdef0123456789abcdef");
        // Each watched name has a field of its own, in command-line order and with its case kept:
        // two single fields and two names make the last four.
        EXPECT_EQ(TextFields(watch.end() - 4, watch.end()),
                  (TextFields{{"TARNWELD_INTERVAL_MS", "3000"},
                              {"TARNWELD_VERSION", TARNWELD_VERSION},
                              {"TARNWELD_WATCHED", "vim"},
                              {"TARNWELD_WATCHED", "Emacs"}}));
        EXPECT_EQ(window.PaneText(kIdLogPane), "") << "the start of watching has no line";
        EXPECT_EQ(window.TimerInterval(kCheckpointTimer), 15U * 60 * 1000);
    });
}

// Whichever way the window ends, each instance still tracked is told with its run time so far,
// then the end; every entry of the run carries the same monitor id, and no line is added.
TEST_F(MonitorLife, EveryEndTellsEachInstanceStillTrackedThenTheEnd) {
    const std::vector<std::function<void(ui::MemoryDialogWindow&)>> ends = {
        [](ui::MemoryDialogWindow& w) { w.ClickClose(); },
        [](ui::MemoryDialogWindow& w) { w.PressEscape(); },
        [](ui::MemoryDialogWindow& w) { w.PressEnter(); },
    };
    for (std::size_t way = 0; way < ends.size(); ++way) {
        SCOPED_TRACE(way);
        // Each way of ending gets a harness of its own, which the fixture's constructor does not
        // reach, so keepAppended is set again.
        ShellHarness run;
        run.backend.keepAppended = true;
        run.details.known[7] = {1'797'600'000'000'000, 1000, "ann", std::nullopt};
        run.Run({"tarnweld", "2000", "vim", "top"}, [&](ui::MemoryDialogWindow& window) {
            const auto refreshAt = [&](std::uint32_t tick, std::vector<fakes::FakeProcess> now) {
                run.workstation.tick = tick;
                run.processes.processes = std::move(now);
                window.FireTimer(kRefreshTimer);
            };
            refreshAt(10'000, {{"vim", 7}, {"top", 8}, {"top", 9}});
            // Pid 8 is gone here, so its stop line is already in the pane when lines is taken, and
            // it gets no unwatched entry at the end.
            refreshAt(75'000, {{"vim", 7}, {"top", 9}});
            const std::string lines = window.PaneText(kIdLogPane);
            window.FireTimer(kCheckpointTimer);
            // Both remaining instances were first seen at 10,000 and are last seen here at 80,000,
            // which gives the 70 run seconds below; the checkpoint in between does not restart the
            // count.
            refreshAt(80'000, {{"vim", 7}, {"top", 9}});
            ends[way](window);
            ends[way](window);  // once ended, nothing more
            EXPECT_EQ(window.PaneText(kIdLogPane), lines);

            const std::vector<TextFields> recorded = window.RecordedIn(kIdLogPane);
            ASSERT_EQ(
                Events(recorded),
                (std::vector<std::string>{"watch", "checkpoint", "unwatched", "unwatched", "end"}));
            const TextFields& vim = recorded[2];
            EXPECT_EQ(TextFields(vim.begin(), vim.begin() + 5),
                      (TextFields{{"TARNWELD_EVENT", "unwatched"},
                                  {"TARNWELD_PROGRAM", "vim"},
                                  {"TARNWELD_PID", "7"},
                                  {"TARNWELD_COMPUTER", "WORKSTATION"},
                                  {"TARNWELD_RUN_SECONDS", "70"}}));
            EXPECT_EQ(ValueOf(vim, "TARNWELD_PROCESS_START"), "1797600000000000");
            EXPECT_EQ(ValueOf(vim, "TARNWELD_USER"), "ann");
            EXPECT_EQ(ValueOf(recorded[3], "TARNWELD_PID"), "9");
            EXPECT_EQ(ValueOf(recorded[3], "TARNWELD_RUN_SECONDS"), "70");
            const std::string id = ValueOf(recorded[0], "TARNWELD_MONITOR");
            for (const TextFields& fields : recorded) {
                EXPECT_EQ(ValueOf(fields, "TARNWELD_MONITOR"), id);
                EXPECT_EQ(ValueOf(fields, "TARNWELD_COMPUTER"), "WORKSTATION");
            }
            for (const ui::Appended& line : window.AppendedTo(kIdLogPane)) {
                EXPECT_EQ(ValueOf(line.fields, "TARNWELD_MONITOR"), id) << line.text;
            }
            EXPECT_TRUE(window.ended());
        });
    }
}

TEST_F(MonitorLife, TwoMonitorsHaveIdsOfTheirOwn) {
    std::vector<std::string> ids;
    for (int run = 0; run < 2; ++run) {
        // Both runs share one harness and its fakes, so the ids must differ even where the
        // surroundings are the same.
        harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
            ids.push_back(ValueOf(window.RecordedIn(kIdLogPane).at(0), "TARNWELD_MONITOR"));
        });
    }
    EXPECT_NE(ids[0], ids[1]);
}

// The details of a process cost more than a walk: they are read once, when its instance is new.
TEST_F(MonitorLife, AProcessDetailsAreReadOnceForEachNewInstance) {
    harness.Run({"tarnweld", "2000", "vim"}, [&](ui::MemoryDialogWindow& window) {
        // Ten refreshes see pid 7 and ask for its details once; bash is not watched and is not
        // asked for.
        for (std::uint32_t tick = 10'000; tick < 30'000; tick += 2000) {
            RefreshAt(window, tick, {{"vim", 7}, {"bash", 1}});
        }
        RefreshAt(window, 30'000, {{"vim", 8}});
        // Pid 7 was absent at 30,000, so its return is a new instance and is asked for again,
        // while 8 is not.
        RefreshAt(window, 32'000, {{"vim", 8}, {"VIM", 7}});
    });
    EXPECT_EQ(harness.details.asked, (std::vector<std::uint32_t>{7, 8, 7}));
}

}  // namespace
}  // namespace tarnweld::testing
