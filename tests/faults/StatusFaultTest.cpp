/*
 * Breaks what the status display depends on (mount table, memory figures, file descriptors and the
 * size query) and checks that no false figure appears. The window tests share one path: a first
 * refresh fills the panes from a working source, the fault is applied, and a second refresh must
 * leave the same text. The memory test does this directly on the memory object, where a blank is
 * accepted too. The tests at the end run size queries with a 20 ms limit against a function that
 * blocks, and look at what a given-up query means for another path and for the process it ran in.
 */
#include <fcntl.h>
#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <memory>
#include <mutex>
#include <optional>
#include <ostream>
#include <string>
#include <thread>

#include "DescriptorExhaustion.h"
#include "FaultHarness.h"
#include "fakes/FakeMemorySource.h"
#include "fakes/FakeProcessSource.h"
#include "platform/linux/BoundedQuery.h"
#include "platform/linux/LinuxDriveSystem.h"
#include "platform/linux/LinuxMemorySource.h"
#include "support/TempDirectory.h"
#include "system/MemoryInfo.h"

namespace tarnweld::testing {
namespace {

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using ::testing::AnyOf;
using ::testing::Eq;
using ::testing::IsEmpty;

// ---- mount table --------------------------------------------------------------------------

// The table names the real root, so that C: has real figures; then it cannot be read.
class UnreadableMountTable : public ::testing::TestWithParam<const char*> {
protected:
    // Both cases start by removing the file, since the directory takes over its name. They fail at
    // different steps: a missing file cannot be opened, while Linux lets a directory be opened for
    // reading and refuses the read itself.
    void Break() const {
        fs::remove(mountInfo);
        if (std::string_view(GetParam()) == "directory in its place") {
            fs::create_directory(mountInfo);
        }
    }

    // The order of these members matters, as each is built from those above it: the directory must
    // exist before the table is written, the path before the drive system takes it, and the three
    // sources before the harness.
    TempDirectory dir;
    fs::path mountInfo = dir.Write("mountinfo", "1 0 8:2 / / rw - ext4 /dev/sda2 rw\n");
    // Neither sys nor by-label is created, so of the three places the table is the only one that
    // exists.
    linux_platform::LinuxDriveSystem drives{{.mountInfo = mountInfo.string(),
                                             .sysRoot = (dir.path() / "sys").string(),
                                             .labelDir = (dir.path() / "by-label").string()}};
    fakes::FakeProcessSource processes;
    fakes::FakeMemorySource memory;
    FaultHarness harness{processes, memory, drives};
};

// The inventory cannot be rebuilt, so the line keeps the previous records rather than
// claiming that there is no drive at all.
TEST_P(UnreadableMountTable, LeavesTheDriveLineAsItWas) {
    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        harness.RefreshAt(window, 10'000);
        const std::string line = window.PaneText(kIdDrivePane);
        const std::string toolTip = window.ToolTip(kIdDrivePane);
        // Guards the comparison below: two empty lines would be equal as well, so the first
        // refresh must be seen to have read a drive.
        ASSERT_TRUE(line.starts_with("C:(")) << line;

        Break();
        // The clock moves on by 2,000, the same figure as the interval on the command line, so
        // that the second refresh is due.
        harness.RefreshAt(window, 12'000);
        EXPECT_EQ(window.PaneText(kIdDrivePane), line);
        EXPECT_EQ(window.ToolTip(kIdDrivePane), toolTip);
    });
}

INSTANTIATE_TEST_SUITE_P(Faults, UnreadableMountTable,
                         ::testing::Values("missing", "directory in its place"));

// ---- memory status ------------------------------------------------------------------------

struct BrokenMeminfo {
    const char* fault;
    std::optional<std::string> text;  // none: the file is missing
};

// GoogleTest finds this through the parameter's namespace when it prints a failing case, so it has
// to stay beside the struct.
void PrintTo(const BrokenMeminfo& broken, std::ostream* out) {
    *out << broken.fault;
}

class BrokenMemoryStatus : public ::testing::TestWithParam<BrokenMeminfo> {};

// A figure that could not be read must not show as one: each text either keeps what it
// showed or shows nothing.
TEST_P(BrokenMemoryStatus, ShowsNoFigureItDidNotRead) {
    const TempDirectory dir;
    const fs::path meminfo =
        dir.Write("meminfo", "MemTotal: 8000000 kB\nMemFree: 1000 kB\nMemAvailable: 3000000 kB\n");
    linux_platform::LinuxMemorySource source(meminfo.string());
    CMemoryInfo memoryInfo(source);
    const std::string total = memoryInfo.GetTotalPhysText();
    const std::string available = memoryInfo.GetAvailPhysText();
    // A GB is 1,048,576 kB here. 8,000,000 kB is about 7.63 GB and shows as 8, so the total is
    // rounded to a whole number, while 3,000,000 kB keeps two decimals as 2.86.
    ASSERT_EQ(total, "8 GB");
    ASSERT_EQ(available, "2.86 GB");

    fs::remove(meminfo);
    // Asks whether there is a text, not whether it has characters: the "empty" case still writes a
    // file, of no bytes, and only "missing" leaves none.
    if (GetParam().text) {
        dir.Write("meminfo", *GetParam().text);
    }
    memoryInfo.Refresh();
    // Each figure is judged alone. Without MemAvailable the total can still be read, and as the
    // file repeats 8000000 kB it must come out as before, or blank.
    EXPECT_THAT(memoryInfo.GetTotalPhysText(), AnyOf(Eq(total), IsEmpty()));
    EXPECT_THAT(memoryInfo.GetAvailPhysText(), AnyOf(Eq(available), IsEmpty()));
}

// The length 9 keeps the two null bytes at the end of the text that is not text. Its first byte
// has a literal of its own because the E after it is a hexadecimal digit and would join the
// escape. The last case has twenty nines, above the 64-bit maximum of 18446744073709551615.
INSTANTIATE_TEST_SUITE_P(
    Faults, BrokenMemoryStatus,
    ::testing::Values(BrokenMeminfo{"missing", std::nullopt}, BrokenMeminfo{"empty", ""},
                      BrokenMeminfo{"not text", std::string("\x7f"
                                                            "ELF\x02\x01\x01\0\0",
                                                            9)},
                      BrokenMeminfo{"without MemAvailable", "MemTotal: 8000000 kB\n"},
                      BrokenMeminfo{"beyond 64 bits",
                                    "MemTotal: 99999999999999999999 kB\n"
                                    "MemAvailable: 99999999999999999999 kB\n"}),
    [](const auto& instance) {
        // GoogleTest allows no blanks in a test name, so "not text" becomes "nottext". Faults must
        // still differ once their blanks are gone.
        std::string name = instance.param.fault;
        std::erase(name, ' ');
        return name;
    });

// ---- every file at once -------------------------------------------------------------------

// With no descriptor left, neither /proc/meminfo nor the mount table can be opened: the status
// lines keep what they showed.
TEST(StatusDescriptorsExhausted, StatusLinesKeepWhatTheyShowed) {
    fakes::FakeProcessSource processes;
    linux_platform::LinuxMemorySource memory;
    linux_platform::LinuxDriveSystem drives;
    FaultHarness harness(processes, memory, drives);

    harness.Run({"tarnweld", "2000"}, [&](ui::MemoryDialogWindow& window) {
        harness.RefreshAt(window, 10'000);
        const std::string cpuMemoryLine = window.PaneText(kIdCpuMemoryPane);
        const std::string driveLine = window.PaneText(kIdDrivePane);
        ASSERT_TRUE(driveLine.starts_with("C:(")) << driveLine;
        {
            // Lives only for the second refresh. The block ends before the comparisons, so that
            // descriptors are available again for them and for the rest of the run.
            const DescriptorExhaustion exhausted(0);
            ASSERT_TRUE(exhausted.Holding());
            harness.RefreshAt(window, 12'000);
        }
        EXPECT_EQ(window.PaneText(kIdCpuMemoryPane), cpuMemoryLine);
        EXPECT_EQ(window.PaneText(kIdDrivePane), driveLine);
    });
}

// ---- size query that hangs ----------------------------------------------------------------

// A server that does not answer until the test lets it, counting the calls that came back.
struct DeadServer {
    void Revive() {
        const std::lock_guard lock(mutex);
        alive = true;
        revived.notify_all();
    }

    // The returned function shares ownership of the server, so the mutex and the condition
    // variable last as long as the function does. Only the exact share path waits; another path
    // gets its 7 blocks at once.
    linux_platform::BoundedStatvfs::StatFunction StatOf(const std::shared_ptr<DeadServer>& self,
                                                        const std::string& share) {
        return [self, share](const char* path, struct statvfs* figures) {
            if (path == share) {
                std::unique_lock lock(self->mutex);
                self->revived.wait(lock, [&self] { return self->alive; });
                ++self->returned;
            }
            figures->f_blocks = 7;
            return 0;
        };
    }

    std::mutex mutex;
    std::condition_variable revived;
    bool alive = false;
    std::atomic<int> returned = 0;
};

TEST(HungSizeQuery, OneDeadShareHoldsUpNoOtherPath) {
    const auto server = std::make_shared<DeadServer>();
    linux_platform::BoundedStatvfs query(20ms, server->StatOf(server, "/mnt/dead"));

    EXPECT_FALSE(query.Query("/mnt/dead").has_value());
    // Asked while the first path is still unanswered, which is the point of the order. The 7 shows
    // that the figures came from the test's function and not from a real file system.
    const auto other = query.Query("/mnt/alive");
    ASSERT_TRUE(other.has_value());
    EXPECT_EQ(other->f_blocks, 7U);
    server->Revive();
}

// A query still stuck when its owner goes leaves nothing running behind the program.
TEST(HungSizeQuery, TheOwnerGoingEndsAStuckQuery) {
    const TempDirectory dir;
    const std::filesystem::path pidFile = dir.path() / "pid";
    auto query = std::make_unique<linux_platform::BoundedStatvfs>(
        20ms, [pidFile](const char*, struct statvfs*) {
            // The query runs in a process of its own, so getpid() names that process and a file is
            // the way to tell the test. pause() then holds it until a signal comes.
            const std::string pid = std::to_string(getpid());
            const int file = open(pidFile.c_str(), O_WRONLY | O_CREAT, 0600);
            [[maybe_unused]] const auto written = write(file, pid.data(), pid.size());
            close(file);
            pause();
            return 0;
        });
    EXPECT_FALSE(query->Query("/mnt/dead").has_value());
    query.reset();
    std::string pid;
    std::ifstream(pidFile) >> pid;
    ASSERT_FALSE(pid.empty());
    // Begins as "R" so that the state is read at least once. With 1 ms between attempts the
    // process has at least five seconds to end.
    std::string state = "R";
    // A killed process may pass through D while the kernel takes it down.
    for (int attempt = 0; attempt < 5000 && (state == "R" || state == "S" || state == "D");
         ++attempt) {
        std::ifstream stat("/proc/" + pid + "/stat");
        std::string line;
        std::getline(stat, line);
        // The program name in parentheses may itself hold blanks or brackets, so the last closing
        // one is sought and the state stands two characters on: "12 (a b) S 1" gives "S". No line
        // at all means that the process has left the table.
        state = line.empty() ? "gone" : line.substr(line.rfind(')') + 2, 1);
        std::this_thread::sleep_for(1ms);
    }
    // A zombie counts as ended: it runs nothing any more and only waits to be reaped.
    EXPECT_TRUE(state == "Z" || state == "gone") << state;
}

}  // namespace
}  // namespace tarnweld::testing
