#include "platform/linux/BoundedStatvfs.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <string>
#include <thread>

#include "support/TempDirectory.h"

namespace tarnweld::linux_platform {
namespace {

using namespace std::chrono_literals;

// A statvfs that blocks, like one waiting for a server that is gone, until the test opens the
// server. It runs in a child process, so it can only tell through the file system: each call
// leaves a mark, and the server is open once its door file exists.
class Server {
public:
    BoundedStatvfs::StatFunction Stat() const {
        return [marks = dir.path() / "calls", door = dir.path() / "open"](const char*,
                                                                          struct statvfs* figures) {
            const int mark = open(marks.c_str(), O_WRONLY | O_APPEND | O_CREAT, 0600);
            [[maybe_unused]] const auto written = write(mark, "x", 1);
            close(mark);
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

}  // namespace
}  // namespace tarnweld::linux_platform
