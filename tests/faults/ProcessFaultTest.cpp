#include <gtest/gtest.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "DescriptorExhaustion.h"
#include "FaultHarness.h"
#include "fakes/FakeDriveSystem.h"
#include "fakes/FakeMemorySource.h"
#include "platform/linux/ProcWalk.h"
#include "support/ProcessCollector.h"
#include "support/TempDirectory.h"

namespace tarnweld::testing {
namespace {

namespace fs = std::filesystem;
using linux_platform::ProcWalk;

void AddProcess(const fs::path& root, std::uint32_t pid, const std::string& name) {
    fs::create_directories(root / std::to_string(pid));
    std::ofstream(root / std::to_string(pid) / "stat")
        << pid << " (" << name << ") S 1 " << pid << " 0 -1 4194560\n";
}

// While the proc root is gone or not a directory, every tracked instance is kept and nothing is
// written; once it is back, the instances that ended meanwhile stop with the run time they
// had when last seen.
TEST(ProcUnreadable, InstancesOutliveTheFaultAndTheRightLinesFollowItsEnd) {
    const TempDirectory dir;
    const fs::path root = dir.path() / "proc";
    AddProcess(root, 1, "sleep");
    AddProcess(root, 2, "vim");
    AddProcess(root, 3, "bash");
    ProcWalk walk(root.string());
    fakes::FakeMemorySource memory;
    fakes::FakeDriveSystem drives;
    FaultHarness harness(walk, memory, drives);

    harness.Run({"tarnweld", "2000", "sleep", "vim"}, [&](ui::MemoryDialogWindow& window) {
        EXPECT_EQ(harness.RefreshAt(window, 10'000),
                  (Lines{StartLine("sleep", 1, "00:00:00"), StartLine("vim", 2, "00:00:00")}));
        EXPECT_EQ(harness.RefreshAt(window, 12'000), Lines{});

        fs::rename(root, dir.path() / "away");
        EXPECT_EQ(harness.RefreshAt(window, 14'000), Lines{});
        dir.Write("proc", "a file where the directory was");
        EXPECT_EQ(harness.RefreshAt(window, 16'000), Lines{});

        fs::remove(root);
        fs::rename(dir.path() / "away", root);
        fs::remove_all(root / "2");  // ended during the fault
        EXPECT_EQ(harness.RefreshAt(window, 18'000), Lines{StopLine("vim", 2, "00:00:02")});
        fs::remove_all(root / "1");
        EXPECT_EQ(harness.RefreshAt(window, 20'000), Lines{StopLine("sleep", 1, "00:00:08")});
        AddProcess(root, 4, "vim");
        EXPECT_EQ(harness.RefreshAt(window, 30'000), Lines{StartLine("vim", 4, "00:00:10")});
    });
}

// Names from the process walk are compared as the walk's system compares them: letters of any
// script match in any case; other names, and bytes that are not text, match only themselves.
TEST(ProcNames, AWatchedNameMatchesEveryLetterCaseOfItAndNothingElse) {
    const TempDirectory dir;
    // "\311CLAIR" is ÉCLAIR in Latin-1.
    const std::string names[] = {"éclair", "Éclair", "ÉCLAIRS", "eclair", "\311CLAIR",
                                 "ΟΔΟΣ",   "οδος",   "οδοσ",    "ΟΔΟΙ"};
    std::uint32_t pid = 0;
    for (const std::string& name : names) {
        AddProcess(dir.path(), ++pid, name);
    }
    ProcWalk walk(dir.path().string());
    fakes::FakeMemorySource memory;
    fakes::FakeDriveSystem drives;
    FaultHarness harness(walk, memory, drives);

    harness.Run({"tarnweld", "2000", "ÉCLAIR", "οδος"}, [&](ui::MemoryDialogWindow& window) {
        // The walk reports the processes in the order of its directory.
        Lines lines = harness.RefreshAt(window, 10'000);
        Lines expected = {StartLine("éclair", 1, "00:00:00"), StartLine("Éclair", 2, "00:00:00"),
                          StartLine("ΟΔΟΣ", 6, "00:00:00"), StartLine("οδος", 7, "00:00:00"),
                          StartLine("οδοσ", 8, "00:00:00")};
        std::sort(lines.begin(), lines.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(lines, expected);
    });
}

// The first process reported takes every other directory away: the walk has listed them
// already and finds them gone when it comes to read them, as with processes that end mid-walk.
TEST(ProcEntriesVanishing, EntriesGoneBetweenTheListingAndTheReadAreLeftOut) {
    const TempDirectory dir;
    for (std::uint32_t pid = 100; pid < 160; ++pid) {
        AddProcess(dir.path(), pid, "short-lived");
    }

    class Vanishing final : public ProcessCollector {
    public:
        explicit Vanishing(fs::path procRoot) : root(std::move(procRoot)) {}
        bool OnProcessFound(std::string_view name, std::uint32_t pid) override {
            if (found.empty()) {
                for (const auto& entry : fs::directory_iterator(root)) {
                    if (entry.path().filename() != std::to_string(pid)) {
                        fs::remove_all(entry.path());
                    }
                }
            }
            return ProcessCollector::OnProcessFound(name, pid);
        }

    private:
        fs::path root;
    } visitor(dir.path());

    ProcWalk walk(dir.path().string());
    EXPECT_TRUE(walk.EnumerateProcesses(visitor));
    ASSERT_EQ(visitor.found.size(), 1U);
    EXPECT_EQ(visitor.found.front().first, "short-lived");
}

TEST(ProcEntriesVanishing, WalksOfThisMachineSucceedWhileProcessesComeAndGo) {
    std::atomic<bool> stop = false;
    std::atomic<int> children = 0;
    std::thread churn([&] {
        while (!stop) {
            const pid_t child = fork();
            if (child == 0) {
                _exit(0);
            }
            if (child > 0) {
                waitpid(child, nullptr, 0);
                ++children;
            }
        }
    });
    const auto self = static_cast<std::uint32_t>(getpid());
    for (int walkNumber = 0; walkNumber < 30; ++walkNumber) {
        ProcWalk walk;
        ProcessCollector collector;
        EXPECT_TRUE(walk.EnumerateProcesses(collector)) << "walk " << walkNumber;
        EXPECT_TRUE(collector.Has(self)) << "walk " << walkNumber;
    }
    stop = true;
    churn.join();
    EXPECT_GT(children, 0);
}

// This process under a name of its own, so that the log shows no other process, not even
// another run of the same test binary.
class OwnName {
public:
    OwnName() {
        prctl(PR_GET_NAME, saved);
        prctl(PR_SET_NAME, name.c_str());
    }
    OwnName(const OwnName&) = delete;
    OwnName& operator=(const OwnName&) = delete;
    ~OwnName() { prctl(PR_SET_NAME, saved); }

    const std::uint32_t pid = static_cast<std::uint32_t>(getpid());
    const std::string name = "twf-" + std::to_string(pid);

private:
    char saved[16] = {};
};

// With no descriptor left, the walk cannot open /proc and fails; with one left, it opens /proc
// but no process's stat. Either way nothing is known about which instances ended, so nothing
// may be written, and the instance is still tracked afterwards.
TEST(ProcDescriptorsExhausted, AWalkThatCannotReadTheProcessesWritesNoLine) {
    const OwnName own;
    ProcWalk walk;
    fakes::FakeMemorySource memory;
    fakes::FakeDriveSystem drives;
    FaultHarness harness(walk, memory, drives);

    harness.Run({"tarnweld", "2000", own.name}, [&](ui::MemoryDialogWindow& window) {
        EXPECT_EQ(harness.RefreshAt(window, 10'000),
                  Lines{StartLine(own.name, own.pid, "00:00:00")});
        std::uint32_t tick = 10'000;
        for (const int free : {0, 1}) {
            Lines written;
            {
                const DescriptorExhaustion exhausted(free);
                ASSERT_TRUE(exhausted.Holding());
                written = harness.RefreshAt(window, tick += 2000);
            }
            EXPECT_EQ(written, Lines{}) << free << " descriptors free";
        }
        EXPECT_EQ(harness.RefreshAt(window, tick += 2000), Lines{});
    });
}

}  // namespace
}  // namespace tarnweld::testing
