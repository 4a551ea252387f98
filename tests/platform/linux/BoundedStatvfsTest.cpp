#include "platform/linux/BoundedQuery.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <functional>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using namespace std::chrono_literals;

// A statvfs that blocks, like one waiting for a server that is gone, until the test opens the
// server. It runs in a child process, so it can only tell through the file system: each call
// leaves a mark and then names its process, and the server is open once its door file exists.
class Server {
public:
    BoundedStatvfs::StatFunction Stat() const {
        return [marks = dir.path() / "calls", caller = dir.path() / "caller",
                named = dir.path() / "caller.new",
                door = dir.path() / "open"](const char*, struct statvfs* figures) {
            const int mark = open(marks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            [[maybe_unused]] const auto written = write(mark, "x", 1);
            close(mark);
            // Named whole, and only once it holds no descriptor of its own open.
            const pid_t self = getpid();
            const int name = open(named.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
            [[maybe_unused]] const auto nameWritten = write(name, &self, sizeof self);
            close(name);
            rename(named.c_str(), caller.c_str());
            while (access(door.c_str(), F_OK) != 0) {
                usleep(1000);
            }
            figures->f_blocks = 1234;
            return 0;
        };
    }
    void Open() const { dir.Write("open", ""); }
    std::size_t Calls() const {
        std::error_code missing;
        return static_cast<std::size_t>(std::filesystem::file_size(dir.path() / "calls", missing));
    }
    // The process of the latest call, once one has named itself.
    pid_t Caller() const {
        const auto file = dir.path() / "caller";
        while (!std::filesystem::exists(file)) {
            std::this_thread::sleep_for(1ms);
        }
        pid_t pid = 0;
        std::ifstream(file, std::ios::binary).read(reinterpret_cast<char*>(&pid), sizeof pid);
        return pid;
    }

private:
    TempDirectory dir;
};

TEST(BoundedStatvfs, PassesOnTheFiguresAndFailures) {
    BoundedStatvfs answering(5s, [](const char*, struct statvfs* figures) {
        figures->f_blocks = 99;
        return 0;
    });
    const auto figures = answering.Query("/mnt/share");
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->f_blocks, 99U);

    BoundedStatvfs failing(5s, [](const char*, struct statvfs*) { return -1; });
    EXPECT_FALSE(failing.Query("/mnt/share").has_value());

    BoundedStatvfs real;
    const auto root = real.Query("/");
    ASSERT_TRUE(root.has_value());
    EXPECT_GT(root->f_blocks, 0U);
}

TEST(BoundedStatvfs, FailsAHungQueryAndDoesNotStartItAgainUntilItReturns) {
    const Server server;
    BoundedStatvfs query(20ms, server.Stat());

    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    while (server.Calls() == 0) {
        std::this_thread::sleep_for(1ms);
    }
    EXPECT_EQ(server.Calls(), 1U);
}

// Once the stuck query returns, the next one asks again.
TEST(BoundedStatvfs, AsksAgainOnceTheStuckQueryHasEnded) {
    const Server server;
    BoundedStatvfs query(20ms, server.Stat());
    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    server.Open();
    std::optional<struct statvfs> figures;
    for (int attempt = 0; attempt < 1000 && !figures; ++attempt) {
        figures = query.Query("/mnt/share");
        std::this_thread::sleep_for(1ms);
    }
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->f_blocks, 1234U);
}

// A path may be asked only once, as a network drive's is: a query given up is reaped once it
// returns, by the next query of any path or by the next inventory, not left a zombie.
TEST(BoundedStatvfs, ReapsAGivenUpQueryOnceItReturnsWhateverIsAskedNext) {
    const std::vector<std::pair<std::string, std::function<void(BoundedStatvfs&)>>> nextSteps = {
        {"a query of another path", [](BoundedStatvfs& query) { query.Query("/mnt/other"); }},
        {"an inventory's reaping", [](BoundedStatvfs& query) { query.ReapEnded(); }},
    };
    for (const auto& [step, take] : nextSteps) {
        const Server server;
        BoundedStatvfs query(20ms, server.Stat());
        EXPECT_FALSE(query.Query("/mnt/share").has_value());
        const pid_t child = server.Caller();
        server.Open();
        siginfo_t ended{};
        ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);

        take(query);

        errno = 0;
        EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1) << step;
        EXPECT_EQ(errno, ECHILD) << step;
    }
}

// A reaper of every child asks before it takes one: a given-up query is the query's to reap,
// when it has ended, so that its pid is forgotten with it.
TEST(BoundedStatvfs, ClaimsItsGivenUpQueriesAndReapsThemOnceEnded) {
    const Server server;
    BoundedStatvfs query(20ms, server.Stat());
    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    const pid_t child = server.Caller();

    EXPECT_FALSE(query.ReapIfOwn(getpid()));
    EXPECT_TRUE(query.ReapIfOwn(child));
    siginfo_t running{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &running, WEXITED | WNOHANG | WNOWAIT), 0);
    EXPECT_EQ(running.si_pid, 0) << "reaped before it ended";

    server.Open();
    siginfo_t ended{};
    ASSERT_EQ(waitid(P_PID, static_cast<id_t>(child), &ended, WEXITED | WNOWAIT), 0);
    EXPECT_TRUE(query.ReapIfOwn(child));
    errno = 0;
    EXPECT_EQ(waitpid(child, nullptr, WNOHANG), -1);
    EXPECT_EQ(errno, ECHILD);
    EXPECT_FALSE(query.ReapIfOwn(child));
}

constexpr std::array kStopSignals = {SIGINT, SIGTERM, SIGHUP};

// Handlers of the stop signals, as the program has while it runs, for as long as this lives.
class StopHandlers {
public:
    StopHandlers() {
        struct sigaction handling {};
        handling.sa_handler = [](int) {};
        for (std::size_t index = 0; index < kStopSignals.size(); ++index) {
            sigaction(kStopSignals[index], &handling, &previous[index]);
        }
    }
    StopHandlers(const StopHandlers&) = delete;
    StopHandlers& operator=(const StopHandlers&) = delete;
    ~StopHandlers() {
        for (std::size_t index = 0; index < kStopSignals.size(); ++index) {
            sigaction(kStopSignals[index], &previous[index], nullptr);
        }
    }

private:
    std::array<struct sigaction, kStopSignals.size()> previous{};
};

// The signals a process of this machine has handlers for, one bit each from signal 1 up.
std::uint64_t CaughtSignals(pid_t pid) {
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("SigCgt:")) {
            return std::stoull(line.substr(line.find_first_not_of(" \t", 7)), nullptr, 16);
        }
    }
    return ~std::uint64_t{0};
}

// A query stuck for good keeps none of the program's descriptors open, which would keep the
// program's readers from ever seeing its output end, and a stop signal ends it.
TEST(BoundedStatvfs, AGivenUpQueryHoldsOnlyItsAnswerPipeAndNoStopHandler) {
    const StopHandlers handlers;
    const Server server;
    BoundedStatvfs query(20ms, server.Stat());
    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    const pid_t child = server.Caller();

    std::vector<std::string> held;
    for (const auto& fd :
         std::filesystem::directory_iterator("/proc/" + std::to_string(child) + "/fd")) {
        held.push_back(std::filesystem::read_symlink(fd.path()).string());
    }
    const std::uint64_t caught = CaughtSignals(child);

    ASSERT_EQ(held.size(), 1U) << ::testing::PrintToString(held);
    EXPECT_TRUE(held.front().starts_with("pipe:")) << held.front();
    for (const int stopSignal : kStopSignals) {
        EXPECT_EQ(caught & (std::uint64_t{1} << (stopSignal - 1)), 0U) << stopSignal;
    }
}

}  // namespace
}  // namespace tarnweld::linux_platform
