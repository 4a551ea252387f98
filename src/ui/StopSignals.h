#pragma once

#include <csignal>

namespace tarnweld::ui {

// For as long as it lives, SIGINT and SIGTERM make a pipe readable instead of ending the
// program, so that a poll loop can take them as the close box. The handlers in place before
// are restored afterwards. Instances nest; the newest one receives the signals.
class StopSignals {
public:
    StopSignals();
    ~StopSignals();
    StopSignals(const StopSignals&) = delete;
    StopSignals& operator=(const StopSignals&) = delete;

    // Readable while a signal is pending.
    int fd() const { return readFd_; }
    // Clears what is pending; true when a signal had come.
    bool Take();

private:
    int readFd_ = -1;
    int writeFd_ = -1;
    int previousWriteFd_ = -1;
    struct sigaction previousInterrupt_ {};
    struct sigaction previousTerminate_ {};
};

}  // namespace tarnweld::ui
