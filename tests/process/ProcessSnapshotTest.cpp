/*
 * Checks how a snapshot gathers processes from a source and when it gives the source's libraries
 * back. The fake source is shared by the fixture, reports three processes, and counts the calls
 * made to it. A test builds a snapshot on it, lets it enumerate, then compares the stored entries
 * in order. The snapshot uses the source again when it is destroyed, so the source must outlive
 * it.
 */
#include "process/ProcessSnapshot.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "fakes/FakeProcessSource.h"

namespace tarnweld {
namespace {

using Processes = std::vector<std::pair<std::string, std::uint32_t>>;

// Copies names and pids out through the list's own cursor, which is why the snapshot is taken by
// non-const reference.
Processes Entries(CProcessSnapshot& snapshot) {
    Processes entries;
    CProcessList<ProcessEntry>& list = snapshot.Processes();
    for (const ProcessEntry* entry = list.First(); entry; entry = list.NextAfter(entry)) {
        entries.emplace_back(entry->name, entry->pid);
    }
    return entries;
}

class ProcessSnapshotTest : public ::testing::Test {
protected:
    ProcessSnapshotTest() {
        source.processes = {{"init", 1}, {"IEXPLORE.EXE", 1234}, {"two\nlines", 77}};
    }

    fakes::FakeProcessSource source;
};

TEST_F(ProcessSnapshotTest, KeepsACopyOfEveryProcessInTheOrderReported) {
    CProcessSnapshot snapshot(source);
    EXPECT_TRUE(snapshot.LoadProcessLibraries());
    EXPECT_TRUE(snapshot.EnumerateProcesses());

    source.processes.clear();  // the snapshot must not refer to the source's texts
    EXPECT_EQ(Entries(snapshot),
              (Processes{{"init", 1}, {"IEXPLORE.EXE", 1234}, {"two\nlines", 77}}));
    EXPECT_EQ(snapshot.Processes().Count(), 3);
    // Reading the entries and the count works on the stored list and does not ask the source
    // again.
    EXPECT_EQ(source.enumerateCalls, 1);
}

TEST_F(ProcessSnapshotTest, AFailedWalkKeepsWhatItReportedBeforeFailing) {
    const std::vector<std::pair<std::size_t, Processes>> cases{
        {0, {}},
        {2, {{"init", 1}, {"IEXPLORE.EXE", 1234}}},
    };
    for (const auto& [failAfter, expected] : cases) {
        source.failAfter = failAfter;
        // A new snapshot for each case, so entries of one walk cannot show up in the next. With
        // failAfter 2, init and IEXPLORE.EXE stay although the call returns false.
        CProcessSnapshot snapshot(source);
        EXPECT_FALSE(snapshot.EnumerateProcesses()) << failAfter;
        EXPECT_EQ(Entries(snapshot), expected) << failAfter;
    }
}

TEST_F(ProcessSnapshotTest, TakesTheInterfaceChoiceFromTheSource) {
    for (const bool statusApi : {false, true}) {
        source.useProcessStatusApi = statusApi;
        EXPECT_EQ(CProcessSnapshot(source).useProcessStatusApi, statusApi);
    }
}

TEST_F(ProcessSnapshotTest, ReleasesTheLibrariesAtDestructionOnlyWhenItAskedForThem) {
    struct Case {
        std::optional<bool> load;  // not asked, or asked with this outcome
        int releases;
    };
    // A load that fails still calls for one release; only a snapshot that never asked makes none.
    for (const Case& c : {Case{std::nullopt, 0}, Case{true, 1}, Case{false, 1}}) {
        source.releaseCalls = 0;
        {
            CProcessSnapshot snapshot(source);
            if (c.load) {
                source.loadSucceeds = *c.load;
                EXPECT_EQ(snapshot.LoadProcessLibraries(), *c.load);
            }
            // Still inside the block: the release belongs to the destructor, not to the end of
            // loading.
            EXPECT_EQ(source.releaseCalls, 0);
        }
        EXPECT_EQ(source.releaseCalls, c.releases);
    }
}

TEST_F(ProcessSnapshotTest, TheBaseEnumeratorLetsTheWalkRunToItsEnd) {
    struct Counting : CProcessEnumerator {
        using CProcessEnumerator::CProcessEnumerator;
        bool OnProcessFound(std::string_view name, std::uint32_t pid) override {
            ++seen;
            // Returns the base class's own answer, so whether the walk goes on is decided by the
            // code under test. The override adds only the count, which must reach all three
            // processes.
            return CProcessEnumerator::OnProcessFound(name, pid);
        }
        int seen = 0;
    };
    Counting enumerator(source);
    EXPECT_TRUE(enumerator.EnumerateProcesses());
    EXPECT_EQ(enumerator.seen, 3);
}

}  // namespace
}  // namespace tarnweld
