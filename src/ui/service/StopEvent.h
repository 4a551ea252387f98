#pragma once

#include <condition_variable>
#include <mutex>

#include "ui/StopRequests.h"

namespace tarnweld::ui {

// Requests to stop that another thread makes, as the service control manager's handler does.
class StopEvent final : public StopRequests {
public:
    bool WaitForStop(int timeoutMilliseconds) override;
    void Request() override;

private:
    std::mutex lock;
    std::condition_variable changed;
    bool requested = false;
};

}  // namespace tarnweld::ui
