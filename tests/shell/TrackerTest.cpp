/*
 * Checks which start and stop lines the refreshes write, in what order, and with which run times
 * and idle gaps. Each test sets a tick and a process list, fires the refresh timer and compares
 * the lines that are new since then; process instances stay tracked from one refresh to the next,
 * so the order of refreshes within a test matters. LiteralTracker is a slow model of the same
 * rules, and the last test feeds both with random process lists and compares their output after
 * each refresh. Durations come from millisecond ticks, cut down to whole seconds.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <string>
#include <vector>

#include "ShellHarness.h"
#include "shell/LogLine.h"

namespace tarnweld::testing {
namespace {

using fakes::FakeProcess;
class Tracker : public ::testing::Test {
protected:
    // One refresh at this tick with these processes running; returns the lines it wrote.
    Lines RefreshAt(ui::MemoryDialogWindow& window, std::uint32_t tick,
                    std::vector<FakeProcess> running) {
        harness.workstation.tick = tick;
        harness.processes.processes = std::move(running);
        window.FireTimer(kRefreshTimer);
        return harness.NewLogLines(window);
    }

    ShellHarness harness;
};

TEST_F(Tracker, WatchesNothingWithoutNames) {
    for (const auto& commandLine : {std::vector<std::string>{"tarnweld"}, {"tarnweld", "3000"}}) {
        harness.Run(commandLine, [&](ui::MemoryDialogWindow& window) {
            EXPECT_EQ(RefreshAt(window, 5000, {{"sleep", 1}}), Lines{});
        });
        // With no name to watch, a refresh does not even read the process list.
        EXPECT_EQ(harness.processes.enumerateCalls, 0);
    }
}

TEST_F(Tracker, InstancesRunningAtTheFirstRefreshStartWithNoIdleGap) {
    harness.Run({"tarnweld", "2000", "sleep"}, [&](ui::MemoryDialogWindow& window) {
        // Lines follow the order of the process list, not of the pids: 30 comes before 20.
        EXPECT_EQ(RefreshAt(window, 5000, {{"bash", 1}, {"sleep", 30}, {"sleep", 20}}),
                  (Lines{StartLine("sleep", 30, "00:00:00"), StartLine("sleep", 20, "00:00:00")}));
        EXPECT_EQ(RefreshAt(window, 7000, {{"sleep", 30}, {"sleep", 20}}), Lines{});
    });
}

TEST_F(Tracker, StopLineCarriesTheRunTimeAndTheNextStartTheIdleGap) {
    harness.Run({"tarnweld", "2000", "sleep"}, [&](ui::MemoryDialogWindow& window) {
        // The run time ends at the last sighting, not at the refresh that misses the process:
        // 13,999 - 10,000 is 3,999 ms, cut to 3 seconds. The idle gap counts from the refresh that
        // emptied the list: 46,000 - 16,000 is 30 seconds.
        RefreshAt(window, 10'000, {{"sleep", 7}});
        RefreshAt(window, 12'000, {{"sleep", 7}});
        RefreshAt(window, 13'999, {{"sleep", 7}});
        EXPECT_EQ(RefreshAt(window, 16'000, {}), Lines{StopLine("sleep", 7, "00:00:03")});
        EXPECT_EQ(RefreshAt(window, 46'000, {{"sleep", 8}}),
                  Lines{StartLine("sleep", 8, "00:00:30")});
        EXPECT_EQ(RefreshAt(window, 48'000, {{"sleep", 8}}), Lines{});
    });
}

// The pass over b comes first because b is named first. Its match writes the start of b and sets
// off the stop scan that removes both old a's; only then does the pass over a find pid 3. As b is
// still tracked when the a's go, no idle time begins, and pid 3 starts with a gap of 0.
TEST_F(Tracker, FirstMatchingEntryComesBeforeTheStopsAndLaterStartsAfterThem) {
    harness.Run({"tarnweld", "2000", "b", "a"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"a", 1}, {"a", 2}});
        // a (1) and a (2) end; b starts, then a restarts under a new pid.
        EXPECT_EQ(RefreshAt(window, 12'000, {{"a", 3}, {"b", 4}}),
                  (Lines{StartLine("b", 4, "00:00:00"), StopLine("a", 1, "00:00:00"),
                         StopLine("a", 2, "00:00:00"), StartLine("a", 3, "00:00:00")}));
    });
}

// The start is written before the stop scan, while the record of pid 5 is still there to measure
// from: 13,500 - 10,000 is 3,500 ms, cut to 3 seconds.
TEST_F(Tracker, RestartUnderANewPidReportsTheGapSinceTheOldInstanceWasLastSeen) {
    harness.Run({"tarnweld", "2000", "editor"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"editor", 5}});
        EXPECT_EQ(RefreshAt(window, 13'500, {{"editor", 6}}),
                  (Lines{StartLine("editor", 6, "00:00:03"), StopLine("editor", 5, "00:00:00")}));
    });
}

// The gap runs from the newest sighting of the same name. At 12,500 job 1 is listed first and
// already seen at that tick, so job 2 gets 0. At 15,000 job 3 is listed first, so the newest
// sighting is still that of 12,500, and 2,500 ms give 2 seconds.
TEST_F(Tracker, SecondInstanceGapDependsOnWhetherTheFirstWasSeenEarlierInTheSameRefresh) {
    harness.Run({"tarnweld", "2000", "job"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"job", 1}});
        EXPECT_EQ(RefreshAt(window, 12'500, {{"job", 1}, {"job", 2}}),
                  Lines{StartLine("job", 2, "00:00:00")});
        EXPECT_EQ(RefreshAt(window, 15'000, {{"job", 3}, {"job", 1}, {"job", 2}}),
                  Lines{StartLine("job", 3, "00:00:02")});
    });
}

// Both watched spellings match the same processes; the second pass finds them tracked and adds no
// line. Whole names are compared, so firefox-bin stays out.
TEST_F(Tracker, NamesMatchWithoutRegardToCaseAndTheLogShowsTheSystemsName) {
    harness.Run({"tarnweld", "2000", "FireFox", "firefox"}, [&](ui::MemoryDialogWindow& window) {
        EXPECT_EQ(
            RefreshAt(window, 5000, {{"firefox", 10}, {"FIREFOX", 11}, {"firefox-bin", 12}}),
            (Lines{StartLine("firefox", 10, "00:00:00"), StartLine("FIREFOX", 11, "00:00:00")}));
        EXPECT_EQ(RefreshAt(window, 7000, {{"FIREFOX", 11}}),
                  Lines{StopLine("firefox", 10, "00:00:00")});
    });
}

TEST_F(Tracker, AFailedWalkKeepsEveryInstanceAndWritesNothing) {
    harness.Run({"tarnweld", "2000", "sleep"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"sleep", 1}, {"sleep", 2}});
        harness.processes.failAfter = 0;
        EXPECT_EQ(RefreshAt(window, 12'000, {{"sleep", 1}, {"sleep", 2}}), Lines{});
        // The part of the list that was read must not be used: sleep 2 would look as if it had
        // stopped.
        harness.processes.failAfter = 1;  // a walk that broke off halfway
        EXPECT_EQ(RefreshAt(window, 14'000, {{"sleep", 1}, {"sleep", 2}}), Lines{});
        harness.processes.failAfter.reset();
        EXPECT_EQ(RefreshAt(window, 16'000, {{"sleep", 2}}),
                  Lines{StopLine("sleep", 1, "00:00:00")});
        // Failed walks are no sightings but do not break a run either: sleep 2 was seen from
        // 10,000 to 16,000, hence 6 seconds.
        EXPECT_EQ(RefreshAt(window, 18'000, {}), Lines{StopLine("sleep", 2, "00:00:06")});
    });
}

// Walks that keep failing write no line, so the failure is said once, and so is the end of it.
TEST_F(Tracker, FailingWalksAreSaidOnceAndSoIsTheirEnd) {
    harness.Run({"tarnweld", "2000", "sleep"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 10'000, {{"sleep", 1}});
        EXPECT_EQ(window.notices, std::vector<std::string>{});
        harness.processes.failAfter = 0;
        RefreshAt(window, 12'000, {{"sleep", 1}});
        RefreshAt(window, 14'000, {{"sleep", 1}});
        ASSERT_EQ(window.notices.size(), 1U);
        EXPECT_EQ(window.notices[0],
                  "the process list cannot be read; until it can, no start or stop is logged");
        harness.processes.failAfter.reset();
        RefreshAt(window, 16'000, {{"sleep", 1}});
        RefreshAt(window, 18'000, {{"sleep", 1}});
        // The first good walk gives the second notice; the good walks after it add one empty
        // notice between them, not one each.
        RefreshAt(window, 20'000, {{"sleep", 1}});
        EXPECT_EQ(window.notices,
                  (std::vector<std::string>{window.notices[0], "the process list can be read again",
                                            ""}));
    });
}

// A first argument that is no number still fills the place of the interval, so sleep is not
// watched although it is running.
TEST_F(Tracker, TheFirstArgumentIsTheIntervalAndNeverWatched) {
    harness.Run({"tarnweld", "sleep", "vim"}, [&](ui::MemoryDialogWindow& window) {
        EXPECT_EQ(RefreshAt(window, 5000, {{"sleep", 1}, {"vim", 2}}),
                  Lines{StartLine("vim", 2, "00:00:00")});
    });
}

// Every pass over a watched name reads the time anew: a stop carries the time of the pass that
// wrote it, and the closing scan the time of the last pass.
TEST_F(Tracker, LinesCarryTheTimeOfTheirPass) {
    harness.workstation.secondsPerReading = 1;
    harness.Run({"tarnweld", "2000", "a", "b"}, [&](ui::MemoryDialogWindow& window) {
        harness.workstation.time = {12, 34, 56};  // after the reading of the start of watching
        EXPECT_EQ(RefreshAt(window, 10'000, {{"a", 1}, {"b", 2}}),
                  (Lines{"12:34:56\tWORKSTATION\ta (1)\t00:00:00\t00:00:00",
                         "12:34:57\tWORKSTATION\tb (2)\t00:00:00\t00:00:00"}));
        // The passes over a and b read 12:34:58 and 12:34:59. Nothing matches a; the match of b
        // sets off the scan that finds a gone, so the stop carries the second reading.
        EXPECT_EQ(RefreshAt(window, 12'000, {{"b", 2}}),
                  Lines{"12:34:59\tWORKSTATION\ta (1)\t00:00:00\t00:00:00"});
        // No entry matches in either pass, so the stop comes from the closing scan, with the
        // 12:35:01 read for b.
        EXPECT_EQ(RefreshAt(window, 14'000, {}),
                  Lines{"12:35:01\tWORKSTATION\tb (2)\t00:00:02\t00:00:00"});
    });
}

// Ticks are carried on in 64 bits: a sighting at a tick count of 0 after it wrapped is a
// sighting like any other, and the time since the list last emptied does not stand in for it.
TEST_F(Tracker, ASightingAtACountOfZeroAfterTheWrapIsARealSighting) {
    harness.Run({"tarnweld", "2000", "a", "x"}, [&](ui::MemoryDialogWindow& window) {
        RefreshAt(window, 5'000, {{"a", 1}});
        EXPECT_EQ(RefreshAt(window, 7'000, {}), Lines{StopLine("a", 1, "00:00:00")});
        // The count has wrapped to 2^32 ms when carried on, and the list has been empty since
        // 7,000: 4,294,960,296 ms are 1193 hours, 2 minutes and 40 seconds. If the sighting of x
        // at 0 were then taken for none, the next start would show 1193:02:42 instead of 2
        // seconds.
        EXPECT_EQ(RefreshAt(window, 0, {{"x", 10}}), Lines{StartLine("x", 10, "1193:02:40")});
        EXPECT_EQ(RefreshAt(window, 2'000, {{"x", 11}, {"x", 10}}),
                  Lines{StartLine("x", 11, "00:00:02")});
    });
}

TEST_F(Tracker, TickDifferencesSurviveTheWrapAndAFirstReferenceOfZeroCountsAsNone) {
    harness.Run({"tarnweld", "2000", "db"}, [&](ui::MemoryDialogWindow& window) {
        // The first tick lies 4,096 ms before the wrap and the second 4,096 ms after it, so the
        // run is 8,192 ms, or 8 seconds. The gap from 0x3000 to 0xD000 is 40,960 ms, or 40
        // seconds.
        RefreshAt(window, 0xFFFF'F000U, {{"db", 1}});
        RefreshAt(window, 0x0000'1000U, {{"db", 1}});
        EXPECT_EQ(RefreshAt(window, 0x0000'3000U, {}), Lines{StopLine("db", 1, "00:00:08")});
        EXPECT_EQ(RefreshAt(window, 0x0000'D000U, {{"db", 2}}),
                  Lines{StartLine("db", 2, "00:00:40")});
    });
    // A sighting at the very first reading, a count of 0, reads as "never": no gap.
    ShellHarness fresh;
    fresh.Run({"tarnweld", "2000", "db"}, [&](ui::MemoryDialogWindow& window) {
        fresh.processes.processes = {{"db", 1}};
        fresh.RefreshAt(window, 0);
        // Pid 2 is listed ahead of pid 1, so the only earlier sighting is the one at 0; if it
        // counted, the gap would be 2 seconds.
        fresh.processes.processes = {{"db", 2}, {"db", 1}};
        EXPECT_EQ(fresh.RefreshAt(window, 2'000), Lines{StartLine("db", 2, "00:00:00")});
    });
}

// Weeks and months between refreshes of a long-running daemon: with a refresh every 12 hours
// the count wraps three times in 100 days, and the run time and the idle gap are still whole.
TEST_F(Tracker, RunTimesAndIdleGapsOfMonthsComeOutWhole) {
    constexpr std::uint32_t kHalfDay = 12 * 3600 * 1000;
    harness.Run({"tarnweld", "2000", "daemon"}, [&](ui::MemoryDialogWindow& window) {
        std::uint32_t tick = 1000;
        RefreshAt(window, tick, {{"daemon", 1}});
        // 100 half days are 4,320,000,000 ms, more than a 32-bit count can hold, so the run time
        // is right only if the time is added up from refresh to refresh.
        for (int halfDay = 0; halfDay < 100; ++halfDay) {
            RefreshAt(window, tick += kHalfDay, {{"daemon", 1}});
        }
        // 50 days.
        EXPECT_EQ(RefreshAt(window, tick += kHalfDay, {}),
                  Lines{StopLine("daemon", 1, "1200:00:00")});
        // Refreshes that find nothing must not restart the idle time: these 99 and the one that
        // finds pid 2 make the 100 half days since the stop.
        for (int halfDay = 0; halfDay < 99; ++halfDay) {
            RefreshAt(window, tick += kHalfDay, {});
        }
        EXPECT_EQ(RefreshAt(window, tick += kHalfDay, {{"daemon", 2}}),
                  Lines{StartLine("daemon", 2, "1200:00:00")});
    });
}

TEST_F(Tracker, HostileNamesAreEscapedAndHugeNamesPassWhole) {
    const std::string huge(10'000, 'x');
    // Names are matched raw, as given on the command line, and escaped only when written. The
    // third would clear a terminal if its escape character reached one.
    harness.Run(
        {"tarnweld", "2000", "a\tb", "two\nlines", "\x1b[2J", huge},
        [&](ui::MemoryDialogWindow& window) {
            EXPECT_EQ(
                RefreshAt(window, 5000,
                          {{"a\tb", 1}, {"two\nlines", 2}, {"\x1b[2J", 3}, {huge, 4}}),
                (Lines{StartLine("a\\x09b", 1, "00:00:00"),
                       StartLine("two\\x0alines", 2, "00:00:00"),
                       StartLine("\\x1b[2J", 3, "00:00:00"), StartLine(huge, 4, "00:00:00")}));
        });
}

// The tracker read literally: every matching entry triggers a stop scan that compares each
// record with each entry and starts again from the head after every removal.
class LiteralTracker {
public:
    std::string Refresh(std::uint64_t now, const std::vector<FakeProcess>& snapshot,
                        const std::vector<std::string>& watched) {
        log.clear();
        for (const std::string& name : watched) {
            for (const FakeProcess& entry : snapshot) {
                if (SameWithoutCase(entry.name, name)) {
                    // Track goes first, so that a restarted process is measured against its old
                    // record before Scan removes it, and its start is written before that stop.
                    Track(entry, now);
                    Scan(snapshot, now);
                }
            }
        }
        // Needed when no entry matches a watched name: the loop above then scans nothing, and
        // ended instances would stay without a stop line.
        Scan(snapshot, now);
        return log;
    }

private:
    struct Record {
        std::string name;
        std::uint32_t pid;
        std::uint64_t first, last;
    };

    static bool SameWithoutCase(const std::string& a, const std::string& b) {
        return a.size() == b.size() &&
               std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
                   // The casts matter because tolower is undefined for negative values, which a
                   // plain char above 0x7f can have.
                   return std::tolower(static_cast<unsigned char>(x)) ==
                          std::tolower(static_cast<unsigned char>(y));
               });
    }

    void Track(const FakeProcess& entry, std::uint64_t now) {
        for (Record& record : records) {
            // An instance is the exact name with the pid, case included, although watching ignores
            // case: alpha (3) and ALPHA (3) are two records.
            if (record.name == entry.name && record.pid == entry.pid) {
                record.last = now;
                return;
            }
        }
        std::uint64_t reference = 0;
        for (const Record& record : records) {
            if (record.name == entry.name) {
                reference = std::max(reference, record.last);
            }
        }
        // 0 means that no instance of this name is tracked; the gap then counts from when the list
        // last became empty, if that is known.
        if (reference == 0) {
            reference = idleSince;
        }
        // Added only after the search for the reference, or the new record's own sighting would
        // make each gap 0.
        records.push_back({entry.name, entry.pid, now, now});
        const std::uint64_t gap = reference != 0 ? (now - reference) / 1000 : 0;
        // Time and computer are constants here, so the output can equal the window's only while
        // the fake workstation reports these same values.
        log += FormatLogLine({12, 34, 56}, "WORKSTATION", entry.name, entry.pid, "00:00:00",
                             FormatDuration(gap));
    }

    void Scan(const std::vector<FakeProcess>& snapshot, std::uint64_t now) {
        for (std::size_t index = 0; index < records.size(); ++index) {
            const Record& record = records[index];
            bool running = false;
            for (const FakeProcess& entry : snapshot) {
                running = running || (entry.name == record.name && entry.pid == record.pid);
            }
            if (!running) {
                // The line has to be built before the erase, because record refers to the element
                // that is removed.
                log +=
                    FormatLogLine({12, 34, 56}, "WORKSTATION", record.name, record.pid,
                                  FormatDuration((record.last - record.first) / 1000), "00:00:00");
                records.erase(records.begin() + static_cast<std::ptrdiff_t>(index));
                // Removing one of several records clears the idle time. A start does not clear it,
                // so a second name that starts later is still measured from it.
                idleSince = records.empty() ? now : 0;
                // The loop's increment wraps this to 0, so the scan starts again from the head of
                // the shortened list.
                index = static_cast<std::size_t>(-1);
            }
        }
    }

    std::vector<Record> records;
    std::uint64_t idleSince = 0;
    std::string log;
};

// Random churn with reused pids, names in several cases, a name watched twice and a tick count
// that wraps: the indexed tracker must write exactly what the literal reading writes with the
// count carried on in 64 bits.
TEST_F(Tracker, WritesExactlyWhatTheLiteralReadingWritesUnderRandomChurn) {
    const std::vector<std::string> watched = {"Alpha", "beta", "alpha"};
    const std::vector<std::string> names = {"alpha", "ALPHA", "Alpha", "beta", "gamma"};
    std::vector<std::string> commandLine = {"tarnweld", "2000"};
    commandLine.insert(commandLine.end(), watched.begin(), watched.end());

    for (unsigned seed = 1; seed <= 8; ++seed) {
        ShellHarness run;
        LiteralTracker literal;
        auto random = [engine = std::mt19937(seed)]() mutable {
            return static_cast<std::uint32_t>(engine());
        };
        run.Run(commandLine, [&](ui::MemoryDialogWindow& window) {
            // Starts 65,536 ms below the wrap, so that the small steps soon cross it, while
            // carried runs on without wrapping.
            std::uint32_t tick = 0xFFFF'0000U;
            std::uint64_t carried = tick;
            std::vector<FakeProcess> running;
            for (int refresh = 0; refresh < 300; ++refresh) {
                std::erase_if(running, [&](const FakeProcess&) { return random() % 4 == 0; });
                for (unsigned added = random() % 4; added > 0; --added) {
                    // Only 12 pids exist, so they are soon reused, and the same name and pid can
                    // even be listed twice.
                    const std::uint32_t pid = 1 + random() % 12;
                    running.insert(running.begin() +
                                       static_cast<std::ptrdiff_t>(random() % (running.size() + 1)),
                                   {names[random() % names.size()], pid});
                }
                // About one step in eight may be as long as 49 days. A step stays below 2^32, so
                // the difference of two counts still gives it exactly.
                const std::uint32_t step = random() % 8 == 0 ? random() : random() % 5000;
                tick += step;
                carried += step;
                run.workstation.tick = tick;
                run.processes.processes = running;
                window.FireTimer(kRefreshTimer);
                std::string written;
                for (const std::string& line : run.NewLogLines(window)) {
                    // FormatLogLine ends each line with a line feed, which the lines read back
                    // from the window lack, so it is put back for the comparison.
                    written += line + '\n';
                }
                // The model keeps its records between calls, so it must be called once for each
                // refresh, even when nothing was written.
                ASSERT_EQ(written, literal.Refresh(carried, running, watched))
                    << "seed " << seed << ", refresh " << refresh;
            }
        });
    }
}

}  // namespace
}  // namespace tarnweld::testing
