/*
 * Checks which processes a walk of a proc file system reports, and under which names. The
 * fixture's helpers write stat files, exe links and command lines into a temporary tree; a
 * ProcWalk over that root then feeds a ProcessCollector, whose name and id pairs are compared with
 * the expected ones. A test builds its whole tree before it walks, since the walk reads what is
 * there at that moment. The last two tests walk the machine's own proc instead, and hold threads
 * or child processes in a known state until the walk is over.
 */
#include "platform/linux/ProcWalk.h"

#include <gtest/gtest.h>
#include <limits.h>
#include <pthread.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <future>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

#include "platform/linux/ProcStat.h"
#include "support/ProcessCollector.h"
#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using testing::ProcessCollector;
using testing::Processes;

namespace fs = std::filesystem;
using namespace std::string_literals;
using namespace std::string_view_literals;

// A stand-in proc file system in a fresh temporary folder.
class ProcWalkTest : public ::testing::Test {
protected:
    void Write(const fs::path& relative, std::string_view text) {
        dir.Write(relative.string(), std::string(text));
    }
    // A stat line as the kernel writes it, with the state letter and the thread count.
    static std::string StatLine(std::uint32_t id, std::string_view name, char state, int threads) {
        // The id also serves as process group and session, and the thread count lands in field 20,
        // where the kernel puts it.
        const std::string number = std::to_string(id);
        return number + " (" + std::string(name) + ") " + state + " 1 " + number + " " + number +
               " 0 -1 4194560 93 0 0 0 0 0 0 0 20 0 " + std::to_string(threads) +
               " 0 1234 5730304 120\n";
    }
    // Writes only the stat file, so the process has no executable, command line or task folder
    // until a test adds them.
    void AddProcess(std::uint32_t pid, std::string_view name, char state = 'S', int threads = 1) {
        Write(fs::path(std::to_string(pid)) / "stat", StatLine(pid, name, state, threads));
    }
    // One of its threads, the first included, in its task folder.
    void AddThread(std::uint32_t pid, std::uint32_t tid, char state, int threads) {
        // The thread's own name is the fixed word "thread", so a walk that took a name from here
        // would show it in the result.
        Write(ThreadFolder(pid, tid) / "stat", StatLine(tid, "thread", state, threads));
    }
    // The path is relative to the root: Write takes it as it is, while direct file system calls
    // need root in front.
    static fs::path ThreadFolder(std::uint32_t pid, std::uint32_t tid) {
        return fs::path(std::to_string(pid)) / "task" / std::to_string(tid);
    }
    void AddExe(std::uint32_t pid, const fs::path& target) {
        AddExe(fs::path(std::to_string(pid)), target);
    }
    void AddExe(const fs::path& folder, const fs::path& target) {
        // The folder may not exist yet, and creating a link does not make its parents. The link's
        // target need not exist.
        fs::create_directories(root / folder);
        fs::create_symlink(target, root / folder / "exe");
    }
    void AddCommandLine(std::uint32_t pid, std::string_view commandLine) {
        AddCommandLine(fs::path(std::to_string(pid)), commandLine);
    }
    // The text may hold null bytes between arguments, so callers pass sv or s literals; a plain
    // literal would end at the first null.
    void AddCommandLine(const fs::path& folder, std::string_view commandLine) {
        Write(folder / "cmdline", commandLine);
    }

    // Sorted by id, so that expectations do not depend on the order in which the directory is
    // listed.
    Processes Walk() {
        ProcWalk walk(root.string());
        ProcessCollector collector;
        EXPECT_TRUE(walk.EnumerateProcesses(collector));
        return collector.Sorted();
    }

    // Must stay declared before root, which is initialised from it.
    const TempDirectory dir;
    const fs::path root = dir.path();
};

TEST_F(ProcWalkTest, ListsEveryNumericDirectoryWithAReadableStat) {
    AddProcess(1, "init");
    // The name itself holds brackets and a line break, so only the last closing bracket ends it.
    AddProcess(50, "a) b\n(c");
    // The largest id that 32 bits hold, with an empty name: neither is a reason to leave a process
    // out.
    AddProcess(4294967295U, "");
    fs::create_directories(root / "20");           // ended between the listing and the read
    fs::create_directories(root / "30" / "stat");  // stat that cannot be read
    Write("40/stat", "garbage");
    Write("41/stat", "");
    Write("7", "a file, not a process");
    AddProcess(60, "threaded");
    // Thread 61 has a readable stat, but below a task folder, so it must not appear as a process.
    Write("60/task/61/stat", "61 (worker) S 1");
    // Starts with digits but is not a number as a whole; a parser that stopped at the letter would
    // report process 12.
    Write("12a/stat", "12 (notpid) S 1");
    Write("sys/stat", "9 (notpid) S 1");
    Write("meminfo", "MemTotal: 1 kB\n");
    // Leads to a valid process folder; following it would list process 50 twice.
    fs::create_directory_symlink("50", root / "self");

    EXPECT_EQ(Walk(),
              (Processes{{"init", 1}, {"a) b\n(c", 50}, {"threaded", 60}, {"", 4294967295U}}));
}

TEST_F(ProcWalkTest, CompletesACutNameFromTheExecutableOrElseTheCommandLineOrTheScript) {
    // Exactly 15 characters, the most the kernel keeps of a name, so it may be the start of a
    // longer one.
    constexpr std::string_view kCut = "averyveryverylo";
    // Both sources fit the cut name but differ at the end, which shows that the executable wins.
    AddProcess(100, kCut);
    AddExe(100, "/opt/bin/averyveryverylongname");
    AddCommandLine(100, "/usr/bin/averyveryverylongnamefromargs\0-x\0"sv);

    AddProcess(101, kCut);
    AddCommandLine(101, "/usr/bin/averyveryverylongname\0--flag\0"sv);

    AddProcess(102, kCut);

    // Neither the executable nor the first argument begins with the cut name, so the script in the
    // next argument gives it.
    AddProcess(103, kCut);
    AddExe(103, "/usr/bin/python3.11");
    AddCommandLine(103, "python3\0/srv/averyveryverylongname.py\0"sv);

    // One executable serves many commands here, so its name does not fit and the first argument
    // decides.
    AddProcess(104, kCut);
    AddExe(104, "/usr/bin/busybox");
    AddCommandLine(104, "averyveryverylongname\0"sv);

    // With 14 characters the name was not cut, so the longer executable name must not replace it.
    AddProcess(105, "fourteen-chars");
    AddExe(105, "/usr/bin/fourteen-chars-and-more");

    // A script's path that the start of the command line cuts short is left out.
    AddProcess(106, kCut);
    AddExe(106, "/usr/bin/python3.11");
    // With PATH_MAX at 4096 the filler has 4096 - 8 - 19 = 4069 characters. Then 8 + 4069 + 1 + 18
    // = 4096 bytes end right after "/averyveryverylong", which begins with the cut name and would
    // pass for a full one.
    const std::string filler(PATH_MAX - sizeof "python3" - sizeof "/averyveryverylong", 'x');
    AddCommandLine(106, "python3\0"s + filler + "\0/averyveryverylongname\0"s);

    EXPECT_EQ(Walk(), (Processes{{"averyveryverylongname", 100},
                                 {"averyveryverylongname", 101},
                                 {std::string(kCut), 102},
                                 {"averyveryverylongname.py", 103},
                                 {"averyveryverylongname", 104},
                                 {"fourteen-chars", 105},
                                 {std::string(kCut), 106}}));
}

// A process whose first thread ended while others run has no executable or command line of
// its own any more: a running thread's complete its name, and without one the cut name stays.
TEST_F(ProcWalkTest, CompletesTheCutNameOfAProcessWhoseFirstThreadEndedFromARunningThread) {
    constexpr std::string_view kCut = "averyveryverylo";
    AddProcess(200, kCut, 'Z', 3);
    AddThread(200, 200, 'Z', 3);
    AddThread(200, 201, 'Z', 3);
    // This thread has ended too, so its executable must be passed over although its name would
    // fit.
    AddExe(ThreadFolder(200, 201), "/opt/bin/averyveryverylongwrongname");
    AddThread(200, 202, 'S', 3);
    AddExe(ThreadFolder(200, 202), "/opt/bin/averyveryverylongname");

    AddProcess(210, kCut, 'Z', 2);
    AddThread(210, 210, 'Z', 2);
    AddThread(210, 211, 'R', 2);
    AddCommandLine(ThreadFolder(210, 211), "/usr/bin/averyveryverylongname\0-x\0"sv);

    AddProcess(220, kCut, 'Z', 2);  // no task folder to read

    AddProcess(230, kCut, 'Z', 2);
    AddThread(230, 230, 'Z', 2);
    fs::create_directories(root / ThreadFolder(230, 231));  // ended before its stat was read

    AddProcess(240, kCut, 'Z', 2);
    AddThread(240, 240, 'Z', 2);
    AddThread(240, 241, 'S', 2);
    // The running thread's executable does not begin with the cut name, and there is no command
    // line to try next.
    AddExe(ThreadFolder(240, 241), "/usr/bin/python3.11");

    EXPECT_EQ(Walk(), (Processes{{"averyveryverylongname", 200},
                                 {"averyveryverylongname", 210},
                                 {std::string(kCut), 220},
                                 {std::string(kCut), 230},
                                 {std::string(kCut), 240}}));
}

TEST_F(ProcWalkTest, LeavesOutProcessesThatHaveEnded) {
    AddProcess(1, "init");
    AddProcess(10, "zombie", 'Z');
    AddProcess(11, "dead", 'X');
    // An executable that could complete the name does not bring an ended process back.
    AddProcess(12, "averyveryverylo", 'Z');
    AddExe(12, "/opt/bin/averyveryverylongname");
    AddProcess(13, "server", 'Z', 3);  // its first thread ended, two others run
    AddProcess(14, "stopped", 'T');

    EXPECT_EQ(Walk(), (Processes{{"init", 1}, {"server", 13}, {"stopped", 14}}));
}

TEST_F(ProcWalkTest, AVisitorThatSaysStopEndsTheWalkWithoutFailure) {
    AddProcess(1, "a");
    AddProcess(2, "b");
    AddProcess(3, "c");

    ProcWalk walk(root.string());
    // The collector asks to stop after one process. Only the count is checked, as the listing
    // order decides which of the three comes first.
    ProcessCollector collector(1);
    EXPECT_TRUE(walk.EnumerateProcesses(collector));
    EXPECT_EQ(collector.found.size(), 1U);
}

TEST_F(ProcWalkTest, FailsOnlyWhenTheRootCannotBeOpened) {
    Write("file", "not a directory");
    for (const fs::path& unusable : {root / "missing", root / "file"}) {
        ProcWalk walk(unusable.string());
        ProcessCollector collector;
        EXPECT_FALSE(walk.EnumerateProcesses(collector)) << unusable;
        EXPECT_TRUE(collector.found.empty());
    }

    // The root now holds just a plain file: a walk that finds no process still succeeds.
    ProcWalk empty(root.string());
    ProcessCollector collector;
    EXPECT_TRUE(empty.EnumerateProcesses(collector));
}

TEST(ProcWalkOnThisMachine, FindsThisProcessByItsFullNameAndNoneOfItsThreads) {
    const auto pid = static_cast<std::uint32_t>(getpid());
    const std::string ownName = fs::read_symlink("/proc/self/exe").filename().string();
    std::promise<std::uint32_t> threadId;
    std::promise<void> walked;
    // The thread reports its id and then stays alive until the walk is over; had it ended earlier,
    // its absence from the result would prove nothing.
    std::thread thread([&] {
        threadId.set_value(static_cast<std::uint32_t>(gettid()));
        walked.get_future().wait();
    });
    const std::uint32_t tid = threadId.get_future().get();

    ProcWalk walk;
    ProcessCollector collector;
    const bool succeeded = walk.EnumerateProcesses(collector);
    // Must come before the join, which would otherwise wait forever for a thread that waits for
    // this signal.
    walked.set_value();
    thread.join();

    EXPECT_TRUE(succeeded);
    EXPECT_NE(std::find(collector.found.begin(), collector.found.end(), std::pair(ownName, pid)),
              collector.found.end())
        << ownName << " (" << pid << ")";
    EXPECT_EQ(std::count_if(collector.found.begin(), collector.found.end(),
                            [tid](const auto& process) { return process.second == tid; }),
              0);
}

// The state letter of a process of this machine.
char StateOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string stat;
    std::getline(file, stat);
    // The name may hold brackets, so the last one counts: in "7 (a) b) S 1" it is at index 7, and
    // the state letter at 9. A process that is gone gives an empty line and '?'.
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() ? stat[close + 2] : '?';
}

// A child that has ended but is not reaped is no process of the walk; a child whose first
// thread ended while another runs is one, under its full name: this program's name is longer
// than the kernel keeps.
TEST(ProcWalkOnThisMachine, LeavesOutAZombieChildButNotAProcessWhoseFirstThreadEnded) {
    const std::string ownName = fs::read_symlink("/proc/self/exe").filename().string();
    // With a shorter name the full-name check below would pass without any completion.
    ASSERT_GT(ownName.size(), kCutNameLength);

    const pid_t zombie = fork();
    ASSERT_GE(zombie, 0);
    if (zombie == 0) {
        _exit(0);
    }
    siginfo_t ended{};
    // Waits until the child has ended, while WNOWAIT leaves it unreaped, so it is still a zombie
    // during the walk.
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(zombie), &ended, WEXITED | WNOWAIT), 0);

    int release[2];
    ASSERT_EQ(pipe(release), 0);
    const pid_t threaded = fork();
    ASSERT_GE(threaded, 0);
    if (threaded == 0) {
        // The child must not keep a write end of its own, or the worker's read would never see the
        // pipe close.
        close(release[1]);
        pthread_t worker;
        pthread_create(
            &worker, nullptr,
            [](void* readEnd) -> void* {
                // The descriptor travels in the pointer's value, so the worker needs nothing from
                // the first thread's stack.
                const auto fd = static_cast<int>(reinterpret_cast<std::intptr_t>(readEnd));
                char byte;
                while (read(fd, &byte, 1) > 0) {
                }
                _exit(0);
            },
            reinterpret_cast<void*>(static_cast<std::intptr_t>(release[0])));
        // Only the first thread ends, without unwinding into the test; the worker keeps the
        // process until the pipe closes.
        syscall(SYS_exit, 0);
    }
    close(release[0]);
    // The first thread ends at a time of its own; this waits up to 500 times 10 ms, about five
    // seconds.
    for (int attempt = 0; attempt < 500 && StateOf(threaded) != 'Z'; ++attempt) {
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    const char threadedState = StateOf(threaded);

    ProcWalk walk;
    ProcessCollector collector;
    EXPECT_TRUE(walk.EnumerateProcesses(collector));
    // Closing the last write end lets the worker end the child; the waitpid after it would block
    // otherwise.
    close(release[1]);
    waitpid(threaded, nullptr, 0);
    waitpid(zombie, nullptr, 0);

    EXPECT_EQ(threadedState, 'Z');
    EXPECT_FALSE(collector.Has(static_cast<std::uint32_t>(zombie)));
    EXPECT_TRUE(collector.Has(static_cast<std::uint32_t>(threaded)));
    EXPECT_NE(std::find(collector.found.begin(), collector.found.end(),
                        std::pair(ownName, static_cast<std::uint32_t>(threaded))),
              collector.found.end())
        << ::testing::PrintToString(collector.found);
}

}  // namespace
}  // namespace tarnweld::linux_platform
