#pragma once

namespace tarnweld::ui {

// Requests to end a front-end that has no close box: signals on POSIX, console events on
// Windows. They are taken as the close box.
class StopRequests {
public:
    virtual ~StopRequests() = default;

    // Waits until a request comes or the timeout passes (milliseconds, -1 for ever); true when
    // a request came, which is then taken.
    virtual bool WaitForStop(int timeoutMilliseconds) = 0;
    // A request from within the program, from any thread, as when its output has gone.
    virtual void Request() = 0;
};

}  // namespace tarnweld::ui
