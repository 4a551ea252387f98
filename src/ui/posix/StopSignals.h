#pragma once

#include <csignal>

#include "ui/StopRequests.h"

namespace tarnweld::ui {

// For as long as it lives, SIGINT, SIGTERM and SIGHUP make a pipe readable instead of ending
// the program, so that a poll loop can take them as the close box and the program can leave
// its terminal as it found it. The handlers in place before
// are restored afterwards. Instances nest; the newest one receives the signals.
class StopSignals final : public StopRequests {
public:
    StopSignals();
    ~StopSignals() override;
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    bool WaitForStop(int timeoutMilliseconds) override;
    void Request() override;

    // Readable while a signal is pending, for a caller that waits on more than this.
    int fd() const { return readFd; }
    // Clears what is pending; true when a signal had come.
    bool Take();

private:
    int readFd = -1;
    int writeFd = -1;
    int previousWriteFd = -1;
    struct sigaction previousInterrupt {};
    struct sigaction previousTerminate {};
    struct sigaction previousHangUp {};
};

}  // namespace tarnweld::ui
