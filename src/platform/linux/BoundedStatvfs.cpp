/*
 * Runs the stat function on a detached thread and waits for its answer no longer than the timeout.
 * Caller and worker share one Call, which the mutex guards and the condition variable announces. A
 * Call that missed its deadline is kept under its path, and that path fails at once until the late
 * answer has arrived.
 */
#include "platform/linux/BoundedStatvfs.h"

#include <condition_variable>
#include <mutex>
#include <system_error>
#include <thread>
#include <utility>

namespace tarnweld::linux_platform {

// Shared by the caller and the worker, so that either may go first.
struct BoundedStatvfs::Call {
    bool IsDone() {
        const std::lock_guard lock(mutex);
        return done;
    }

    std::mutex mutex;
    std::condition_variable finished;
    bool done = false;
    int result = -1;
    struct statvfs figures {};
};

BoundedStatvfs::BoundedStatvfs(std::chrono::milliseconds wait, StatFunction function)
    : timeout(wait), stat(std::move(function)) {}

std::optional<struct statvfs> BoundedStatvfs::Query(const std::string& path) {
    if (const auto previous = stuck.find(path); previous != stuck.end()) {
        if (!previous->second->IsDone()) {
            return std::nullopt;
        }
        // The late answer is dropped rather than returned, as its figures may be old by now; the
        // path is asked afresh below.
        stuck.erase(previous);
    }

    auto call = std::make_shared<Call>();
    try {
        // The function and path are copied in, so the worker touches nothing of this object. The
        // lock is taken only after the call has returned, so a blocked call never holds up IsDone.
        std::thread([call, stat = stat, path] {
            struct statvfs figures {};
            const int result = stat(path.c_str(), &figures);
            const std::lock_guard lock(call->mutex);
            call->result = result;
            call->figures = figures;
            call->done = true;
            call->finished.notify_all();
        }).detach();
    } catch (const std::system_error&) {
        return std::nullopt;  // no thread to spare: the query fails like any other
    }

    std::unique_lock lock(call->mutex);
    if (!call->finished.wait_for(lock, timeout, [&call] { return call->done; })) {
        lock.unlock();
        stuck.emplace(path, std::move(call));
        return std::nullopt;
    }
    if (call->result != 0) {
        return std::nullopt;
    }
    return call->figures;
}

}  // namespace tarnweld::linux_platform
