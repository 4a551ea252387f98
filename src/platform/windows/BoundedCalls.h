#pragma once

#include <chrono>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <type_traits>
#include <utility>

namespace tarnweld::windows_platform {

// Calls into the system that may never return, such as a size query of a drive whose server
// has gone: each is made on a thread of its own and waited for a bounded time. A call that has
// not answered in time fails; while it stays outstanding, further calls under the same key
// (the drive) fail at once instead of piling up threads. A stuck thread holds only what it was
// given and what it shares with its caller, so it ends with the program, whoever goes first.
class BoundedCalls {
public:
    explicit BoundedCalls(std::chrono::milliseconds wait = std::chrono::seconds(1))
        : timeout(wait) {}

    // The call's result when it answered in time; none when it did not, or when an earlier call
    // under the same key is still outstanding. The call must hold everything it uses by value.
    template <typename Call>
    std::optional<std::invoke_result_t<Call&>> Run(const std::string& key, Call call) {
        using Result = std::invoke_result_t<Call&>;
        std::unique_lock lock(shared->mutex);
        if (!shared->outstanding.insert(key).second) {
            return std::nullopt;
        }
        const auto answer = std::make_shared<std::optional<Result>>();
        try {
            std::thread([state = shared, answer, key, call = std::move(call)]() mutable {
                Result result = call();
                {
                    const std::lock_guard answered(state->mutex);
                    *answer = std::move(result);
                    state->outstanding.erase(key);
                }
                state->answered.notify_all();
            }).detach();
        } catch (const std::system_error&) {
            shared->outstanding.erase(key);  // no thread to spare: the call fails like any other
            return std::nullopt;
        }
        if (!shared->answered.wait_for(lock, timeout, [&] { return answer->has_value(); })) {
            return std::nullopt;
        }
        return std::move(*answer);
    }

private:
    // What the caller shares with the threads, which may outlive it.
    struct Shared {
        std::mutex mutex;
        std::condition_variable answered;
        std::set<std::string> outstanding;
    };

    std::chrono::milliseconds timeout;
    std::shared_ptr<Shared> shared = std::make_shared<Shared>();
};

}  // namespace tarnweld::windows_platform
