#include "ui/posix/StandardStreams.h"

#include <poll.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <memory>
#include <thread>
#include <utility>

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

// The output's descriptor with no events asked: poll tells a hang-up and an error whatever is
// asked, and a file or a device that cannot go away never answers. The watch costs no
// descriptor of its own, so that a program left few still has them for its walks: it ends by
// cancelling the watching thread, which waits in poll alone.
class DescriptorWatch final : public GoneWatch {
public:
    DescriptorWatch(int fd, std::function<void(std::string)> gone)
        : watcher(&DescriptorWatch::Watch, fd, std::move(gone)) {}
    ~DescriptorWatch() override {
        pthread_cancel(watcher.native_handle());
        watcher.join();
    }
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    // What a write would have said: a pipe or socket without a reader, a terminal hung up.
    static void Watch(int fd, const std::function<void(std::string)>& gone) {
        pollfd watched{fd, 0, 0};
        for (;;) {
            if (poll(&watched, 1, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if ((watched.revents & POLLNVAL) != 0) {
                return;  // closed: its writes tell that
            }
            if ((watched.revents & (POLLHUP | POLLERR)) != 0) {
                // Told whole: an end that comes meanwhile waits for it.
                pthread_setcancelstate(PTHREAD_CANCEL_DISABLE, nullptr);
                gone(std::strerror((watched.revents & POLLHUP) != 0 ? EIO : EPIPE));
                return;
            }
        }
    }

    std::thread watcher;
};

}  // namespace

// Whether the descriptor is a terminal is asked now: once it has hung up, it no longer says.
LogOutput::Sink DescriptorSink(int fd) {
    std::signal(SIGPIPE, SIG_IGN);
    std::signal(SIGXFSZ, SIG_IGN);
    const bool terminal = isatty(fd) == 1;
    return [fd, terminal](std::string_view text) { return WriteSome(fd, terminal, text); };
}

LogOutput::WatchForGone DescriptorGoneWatch(int fd) {
    return [fd](std::function<void(std::string)> gone) -> std::unique_ptr<GoneWatch> {
        return std::make_unique<DescriptorWatch>(fd, std::move(gone));
    };
}

}  // namespace tarnweld::ui
