#include "ui/posix/StandardStreams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarnweld::ui {

namespace {

// Errors after which the descriptor never takes text again. A terminal that has hung up
// fails every write with EIO from then on; elsewhere EIO may pass, as a disk's error can.
bool IsGoneForGood(int error, bool terminal) {
    return error == EPIPE || error == EBADF || error == EINVAL || error == ENXIO ||
           error == ECONNRESET || (error == EIO && terminal);
}

WriteOutcome WriteSome(int fd, bool terminal, std::string_view text) {
    for (;;) {
        const ssize_t written = write(fd, text.data(), text.size());
        if (written >= 0) {
            return {WriteOutcome::Kind::Written, static_cast<std::size_t>(written), {}};
        }
        // An output left non-blocking by whoever shares it is waited for, as a blocking one is.
        if (errno == EAGAIN || errno == EWOULDBLOCK) {
            pollfd ready{fd, POLLOUT, 0};
            poll(&ready, 1, -1);
            continue;
        }
        if (errno != EINTR) {
            const int error = errno;
            return {IsGoneForGood(error, terminal) ? WriteOutcome::Kind::Gone
                                                   : WriteOutcome::Kind::Failing,
                    0, std::strerror(error)};
        }
    }
}

}  // namespace

// Whether the descriptor is a terminal is asked now: once it has hung up, it no longer says.
LogOutput::Sink DescriptorSink(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const bool terminal = isatty(fd) == 1;
    return [fd, terminal](std::string_view text) { return WriteSome(fd, terminal, text); };
}

}  // namespace tarnweld::ui
