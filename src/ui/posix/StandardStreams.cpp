#include "ui/posix/StandardStreams.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>

namespace tarnweld::ui {

namespace {

// Errors after which the descriptor never takes text again.
bool IsGoneForGood(int error) {
    return error == EPIPE || error == EBADF || error == EINVAL || error == ENXIO ||
           error == ECONNRESET;
}

WriteOutcome WriteSome(int fd, std::string_view text) {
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
            return {IsGoneForGood(error) ? WriteOutcome::Kind::Gone : WriteOutcome::Kind::Failing,
                    0, std::strerror(error)};
        }
    }
}

}  // namespace

LogOutput::Sink DescriptorSink(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    return [fd](std::string_view text) { return WriteSome(fd, text); };
}

}  // namespace tarnweld::ui
