/*
 * Carries stop requests, from a signal or from Request, as bytes through a non-blocking pipe that
 * WaitForStop polls and Take empties. The handler finds the pipe through one process-wide
 * descriptor, so nested instances must be destroyed in the reverse order of their creation.
 */
#include "ui/posix/StopSignals.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <system_error>

namespace tarnweld::ui {

namespace {

volatile sig_atomic_t signalWriteFd = -1;

void OnStopSignal(int) {
    // write may change errno, which the interrupted code could be about to read.
    const int savedErrno = errno;
    const char byte = 1;
    // A full pipe already says that a signal is pending.
    [[maybe_unused]] const auto written = write(signalWriteFd, &byte, 1);
    errno = savedErrno;
}

}  // namespace

StopSignals::StopSignals() {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC | O_NONBLOCK) != 0) {
        throw std::system_error(errno, std::generic_category(), "pipe2");
    }
    readFd = fds[0];
    writeFd = fds[1];
    previousWriteFd = signalWriteFd;
    // Set before the handlers are installed, so that the first signal finds the pipe.
    signalWriteFd = writeFd;

    struct sigaction action {};
    action.sa_handler = OnStopSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &previousInterrupt);
    sigaction(SIGTERM, &action, &previousTerminate);
    sigaction(SIGHUP, &action, &previousHangUp);
}

StopSignals::~StopSignals() {
    sigaction(SIGINT, &previousInterrupt, nullptr);
    sigaction(SIGTERM, &previousTerminate, nullptr);
    sigaction(SIGHUP, &previousHangUp, nullptr);
    signalWriteFd = previousWriteFd;
    close(readFd);
    close(writeFd);
}

bool StopSignals::WaitForStop(int timeoutMilliseconds) {
    pollfd signal{readFd, POLLIN, 0};
    // Timeout, interruption and readiness are not told apart here; Take decides by what the pipe
    // holds.
    poll(&signal, 1, timeoutMilliseconds);
    return Take();
}

void StopSignals::Request() {
    const char byte = 1;
    // A full pipe already says that a request is pending.
    [[maybe_unused]] const auto written = write(writeFd, &byte, 1);
}

bool StopSignals::Take() {
    bool taken = false;
    char buffer[64];
    while (read(readFd, buffer, sizeof buffer) > 0) {
        taken = true;
    }
    return taken;
}

}  // namespace tarnweld::ui
