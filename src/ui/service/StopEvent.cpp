/*
 * Passes stop requests between threads as a flag under a mutex: a request sets it, and the wait
 * that sees it clears it.
 */
#include "ui/service/StopEvent.h"

#include <chrono>

namespace tarnweld::ui {

bool StopEvent::WaitForStop(int timeoutMilliseconds) {
    std::unique_lock<std::mutex> held(lock);
    const auto isRequested = [this] { return requested; };
    if (timeoutMilliseconds < 0) {
        changed.wait(held, isRequested);
    } else if (!changed.wait_for(held, std::chrono::milliseconds(timeoutMilliseconds),
                                 isRequested)) {
        return false;
    }
    // Two requests made before a wait therefore count as one.
    requested = false;
    return true;
}

void StopEvent::Request() {
    {
        const std::lock_guard<std::mutex> held(lock);
        requested = true;
    }
    changed.notify_all();
}

}  // namespace tarnweld::ui
