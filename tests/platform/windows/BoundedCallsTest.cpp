#include "platform/windows/BoundedCalls.h"

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <string>

#include "WindowsTesting.h"

namespace tarnweld::windows_platform {
namespace {

using namespace std::chrono_literals;
using windows_testing::Eventually;

// A query that waits for its server, which the test opens when it likes.
struct Server {
    std::promise<void> door;
    std::shared_future<void> opened = door.get_future().share();
    std::atomic<int> calls = 0;
};

TEST(BoundedCallsTest, AnAnswerInTimeIsPassedOn) {
    BoundedCalls calls(10s);
    EXPECT_EQ(calls.Run("C:\\", [] { return 42; }), 42);
    // The key is free again at once: the drive's next query is made.
    EXPECT_EQ(calls.Run("C:\\", [] { return 43; }), 43);
}

TEST(BoundedCallsTest, AStuckCallIsGivenUpAndItsKeyNotAskedAgainUntilItReturns) {
    const auto server = std::make_shared<Server>();
    BoundedCalls calls(50ms);
    const auto stuck = [server] {
        ++server->calls;
        server->opened.wait();
        return 7;
    };
    EXPECT_EQ(calls.Run("F:\\", stuck), std::nullopt);
    EXPECT_EQ(calls.Run("F:\\", stuck), std::nullopt);
    EXPECT_EQ(server->calls, 1) << "a second query of the stuck drive was made";
    EXPECT_EQ(calls.Run("C:\\", [] { return 1; }), 1) << "another drive waits for the stuck one";

    server->door.set_value();
    EXPECT_TRUE(Eventually([&] { return calls.Run("F:\\", stuck) == 7; }));
}

// The program may end while a query is stuck: the thread must not need its caller.
TEST(BoundedCallsTest, AStuckCallOutlivesItsCaller) {
    const auto server = std::make_shared<Server>();
    auto calls = std::make_unique<BoundedCalls>(10ms);
    EXPECT_EQ(calls->Run("F:\\",
                         [server] {
                             server->opened.wait();
                             return std::string("late");
                         }),
              std::nullopt);
    calls.reset();
    server->door.set_value();
    EXPECT_TRUE(Eventually([&] { return server.use_count() == 1; }));
}

}  // namespace
}  // namespace tarnweld::windows_platform
