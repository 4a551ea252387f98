#include "platform/linux/BoundedStatvfs.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace tarnweld::linux_platform {
namespace {

using namespace std::chrono_literals;

// A statvfs that blocks, like one waiting for a server that is gone, until the test opens it.
struct Server {
    void Open() {
        const std::lock_guard lock(mutex);
        open = true;
        opened.notify_all();
    }

    std::mutex mutex;
    std::condition_variable opened;
    bool open = false;
    std::atomic<int> calls = 0;
};

BoundedStatvfs::StatFunction StatThrough(const std::shared_ptr<Server>& server) {
    return [server](const char*, struct statvfs* figures) {
        ++server->calls;
        std::unique_lock lock(server->mutex);
        server->opened.wait(lock, [&server] { return server->open; });
        figures->f_blocks = 1234;
        return 0;
    };
}

TEST(BoundedStatvfs, PassesOnTheFiguresAndFailures) {
    BoundedStatvfs answering(1s, [](const char*, struct statvfs* figures) {
        figures->f_blocks = 99;
        return 0;
    });
    const auto figures = answering.Query("/mnt/share");
    ASSERT_TRUE(figures.has_value());
    EXPECT_EQ(figures->f_blocks, 99U);

    BoundedStatvfs failing(1s, [](const char*, struct statvfs*) { return -1; });
    EXPECT_FALSE(failing.Query("/mnt/share").has_value());
}

TEST(BoundedStatvfs, FailsAHungQueryAndDoesNotStartItAgainUntilItReturns) {
    const auto server = std::make_shared<Server>();
    BoundedStatvfs query(20ms, StatThrough(server));

    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    EXPECT_FALSE(query.Query("/mnt/share").has_value());
    while (server->calls == 0) {
        std::this_thread::yield();
    }
    EXPECT_EQ(server->calls, 1);

    // Once the hung call returns, the next query asks again.
    server->Open();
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
