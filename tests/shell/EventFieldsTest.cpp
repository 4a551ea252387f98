/*
 * The monitor is run in a harness with a fake clock, process list and process details, and what it
 * appends to the log pane is examined both as a line of text and as named fields. RefreshAt sets
 * the tick and the processes, fires the refresh timer and returns only what that refresh added.
 * Two tests compare exact lines and fields; the last rebuilds each line from its fields under
 * random changes.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "shell/LogLine.h"

namespace tarnweld::testing {
namespace {

using fakes::FakeProcess;
using ui::Appended;
using ui::TextFields;

class EventFields : public ::testing::Test {
protected:
    // Set before any window runs, so that the appended lines with their fields are there for
    // RefreshAt to read back.
    EventFields() { harness.backend.keepAppended = true; }

    // One refresh at this tick with these processes running; returns what it added to the log.
    std::vector<Appended> RefreshAt(ui::MemoryDialogWindow& window, std::uint32_t tick,
                                    std::vector<FakeProcess> running) {
        harness.workstation.tick = tick;
        // The list is replaced as a whole: a process left out of it has ended as far as the
        // monitor can see.
        harness.processes.processes = std::move(running);
        window.FireTimer(kRefreshTimer);
        const std::vector<Appended> all = window.AppendedTo(kIdLogPane);
        // The pane returns everything appended so far, and seen marks where the last call stopped.
        // The mark suits a single window, so each test calls Run once.
        std::vector<Appended> added(all.begin() + static_cast<std::ptrdiff_t>(seen), all.end());
        seen = all.size();
        return added;
    }

    ShellHarness harness;
    std::size_t seen = 0;
};

// 12:34:56 on the fake's day, and its boot.
const TextFields kSourceFields = {{"TARNWELD_TIME", "1797683696"},
                                  {"TARNWELD_BOOT", "0123456789abcdef0123456789abcdef"}};

// The fields after the monitor's id, which is drawn at random; the id itself is checked apart.
TextFields AfterMonitorId(const TextFields& fields, std::string* id = nullptr) {
    // The order of the remaining fields is kept, because the comparisons depend on it. If the id
    // is missing, the caller's string stays empty and its length check fails.
    TextFields rest;
    for (const ui::TextField& field : fields) {
        if (field.name == "TARNWELD_MONITOR") {
            if (id != nullptr) {
                *id = field.value;
            }
            continue;
        }
        rest.push_back(field);
    }
    return rest;
}

TEST_F(EventFields, AStartCarriesItsIdleGapAndAStopItsRunTimeWithTheProcessAndTheSource) {
    // Details for process 7: its start in microseconds, its user id and its user name, which come
    // back as the last three fields of the stop.
    harness.details.known[7] = {1'797'600'000'123'456, 1000, "ann", std::nullopt};
    harness.Run({"tarnweld", "2000", "sleep"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"sleep", 7}});
        RefreshAt(window, 13'999, {{"sleep", 7}});
        // The process was first seen at 10,000 and last seen at 13,999, so it ran 3,999 ms, shown
        // as 3 seconds. Counting up to this refresh at 16,000 would give 6.
        const std::vector<Appended> stop = RefreshAt(window, 16'000, {});
        ASSERT_EQ(stop.size(), 1U);
        EXPECT_EQ(stop[0].text, StopLine("sleep", 7, "00:00:03") + '\n');
        std::string id;
        EXPECT_EQ(AfterMonitorId(stop[0].fields, &id),
                  (TextFields{{"TARNWELD_EVENT", "stop"},
                              {"TARNWELD_PROGRAM", "sleep"},
                              {"TARNWELD_PID", "7"},
                              {"TARNWELD_COMPUTER", "WORKSTATION"},
                              {"TARNWELD_RUN_SECONDS", "3"},
                              kSourceFields[0],
                              kSourceFields[1],
                              {"TARNWELD_PROCESS_START", "1797600000123456"},
                              {"TARNWELD_UID", "1000"},
                              {"TARNWELD_USER", "ann"}}));
        // The id is random, so only its form can be checked: 32 lower-case hexadecimal digits.
        EXPECT_EQ(id.size(), 32U);
        EXPECT_EQ(id.find_first_not_of("0123456789abcdef"), std::string::npos) << id;

        // Nothing known of this process: its start and owner are left out, never guessed.
        const std::vector<Appended> start = RefreshAt(window, 46'500, {{"sleep", 4294967295U}});
        ASSERT_EQ(start.size(), 1U);
        EXPECT_EQ(start[0].text, StartLine("sleep", 4294967295U, "00:00:30") + '\n');
        EXPECT_EQ(AfterMonitorId(start[0].fields), (TextFields{{"TARNWELD_EVENT", "start"},
                                                               {"TARNWELD_PROGRAM", "sleep"},
                                                               {"TARNWELD_PID", "4294967295"},
                                                               {"TARNWELD_COMPUTER", "WORKSTATION"},
                                                               {"TARNWELD_IDLE_SECONDS", "30"},
                                                               kSourceFields[0],
                                                               kSourceFields[1]}));
    });
}

// The line escapes control characters and bytes that are not text, so that it stays one line
// of five columns; the fields keep the names as the system gave them.
TEST_F(EventFields, NamesAreTheSystemsBytesWhereTheLineEscapesThem) {
    // A tab would add a column, the escape character could recolour a terminal, and the lone byte
    // 9b is not valid UTF-8.
    const std::string program = "ta\tb\x1b[31m\x9b";
    harness.workstation.computerName = "WS\n2";
    harness.Run({"tarnweld", "2000", program}, [&](ui::MemoryDialogWindow& window) {
        const std::vector<Appended> start = RefreshAt(window, 10'000, {{program, 9}});
        ASSERT_EQ(start.size(), 1U);
        EXPECT_EQ(start[0].text,
                  "12:34:56\tWS\\x0a2\tta\\x09b\\x1b[31m\\x9b (9)\t00:00:00\t00:00:00\n");
        // Event, program, process id and computer stand at positions 0 to 3 in starts and stops
        // alike, so program and computer can be fetched by index.
        EXPECT_EQ(start[0].fields.at(1), (ui::TextField{"TARNWELD_PROGRAM", program}));
        EXPECT_EQ(start[0].fields.at(3), (ui::TextField{"TARNWELD_COMPUTER", "WS\n2"}));
    });
}

// Under random churn, with a tick count that wraps, every line the tracker writes comes with
// fields from which the same line is written again: no value is taken from another event or
// put under another name.
TEST_F(EventFields, EveryLineCanBeWrittenAgainFromItsFields) {
    // The monitor is asked for alpha and beta only: gamma is a name it was not given, and ALPHA
    // differs from alpha only in case.
    const std::vector<std::string> names = {"alpha", "ALPHA", "beta", "gamma"};
    // The standard fixes what mt19937 yields for a seed, so the numbers drawn are the same on
    // every platform.
    std::mt19937 engine(7);
    auto random = [&engine] { return static_cast<std::uint32_t>(engine()); };
    std::size_t checked = 0;
    harness.Run({"tarnweld", "2000", "alpha", "beta"}, [&](ui::MemoryDialogWindow& window) {
        // 65,536 ms before the 32-bit count wraps, so ordinary steps of under 5 seconds take it
        // past zero well within the 200 refreshes.
        std::uint32_t tick = 0xFFFF'0000U;
        std::vector<FakeProcess> running;
        for (int refresh = 0; refresh < 200; ++refresh) {
            // About a quarter of the processes end at each refresh, and up to two new ones start.
            // With ids from 1 to 50 only, an id is soon used again, also under another name.
            std::erase_if(running, [&](const FakeProcess&) { return random() % 4 == 0; });
            for (unsigned added = random() % 3; added > 0; --added) {
                running.push_back({names[random() % names.size()], 1 + random() % 50});
            }
            // About one step in eight may be any 32-bit amount, which gives durations of up to
            // some 49 days.
            tick += random() % 8 == 0 ? random() : random() % 5000;
            for (const Appended& line : RefreshAt(window, tick, running)) {
                // Stops here if fields are missing, since the positions 0 to 4 are read below.
                ASSERT_GE(line.fields.size(), 5U) << line.text;
                // Checks the field's name before returning its value, so a value that sits under a
                // wrong name is caught even if the line would match.
                const auto value = [&line](std::size_t at, const char* name) {
                    EXPECT_EQ(line.fields.at(at).name, name) << line.text;
                    return line.fields.at(at).value;
                };
                const bool start = value(0, "TARNWELD_EVENT") == "start";
                const std::string seconds =
                    value(4, start ? "TARNWELD_IDLE_SECONDS" : "TARNWELD_RUN_SECONDS");
                const std::string duration = FormatDuration(std::stoull(seconds));
                // The clock of the fake stands still, hence the fixed time. The run time comes
                // before the idle gap in the line, and the one that does not apply to the event is
                // zero.
                EXPECT_EQ(
                    line.text,
                    FormatLogLine({12, 34, 56}, value(3, "TARNWELD_COMPUTER"),
                                  value(1, "TARNWELD_PROGRAM"),
                                  static_cast<std::uint32_t>(std::stoul(value(2, "TARNWELD_PID"))),
                                  start ? "00:00:00" : duration, start ? duration : "00:00:00"));
                ++checked;
            }
        }
    });
    // Without this, a monitor that wrote nothing would pass, as the checks above run only for
    // lines that were written.
    EXPECT_GT(checked, 100U) << "the churn wrote too few lines to show anything";
}

}  // namespace
}  // namespace tarnweld::testing
