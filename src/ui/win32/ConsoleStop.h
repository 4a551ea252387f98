#pragma once

#include "ui/StopRequests.h"

namespace tarnweld::ui {

// Ctrl-C, Ctrl-Break, the closing of the console the program was started from, a logoff and a
// shutdown, for as long as it lives; each is taken as the close box. A Windows program has no
// console of its own, so it joins its parent's where there is one. On the last three, the system
// ends the program as soon as the handler returns: the handler therefore holds on until the stop
// has run its course and this object is gone. One instance at a time.
class ConsoleStop final : public StopRequests {
public:
    ConsoleStop();
    ~ConsoleStop() override;
    ConsoleStop(const ConsoleStop&) = delete;
    ConsoleStop& operator=(const ConsoleStop&) = delete;

    bool WaitForStop(int timeoutMilliseconds) override;
    void Request() override;

    // The handler the system calls on a console event; true when the event was taken. Called
    // directly only by the tests, for the events Wine does not send.
    static bool OnConsoleEvent(unsigned long event);
};

}  // namespace tarnweld::ui
