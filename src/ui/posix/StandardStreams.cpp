#include "ui/posix/StandardStreams.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdint>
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
// asked, and a file or a device that cannot go away never answers. The wake-up descriptor ends
// the watch.
class DescriptorWatch final : public GoneWatch {
public:
    DescriptorWatch(int fd, int wakeFd, std::function<void(std::string)> gone)
        : wake(wakeFd), watcher(&DescriptorWatch::Watch, fd, wakeFd, std::move(gone)) {}
    ~DescriptorWatch() override {
        const std::uint64_t one = 1;
        [[maybe_unused]] const auto written = write(wake, &one, sizeof one);
        watcher.join();
        close(wake);
    }
    DescriptorWatch(const DescriptorWatch&) = delete;
    DescriptorWatch& operator=(const DescriptorWatch&) = delete;

private:
    static void Watch(int fd, int wakeFd, const std::function<void(std::string)>& gone) {
        pollfd watched[2] = {{fd, 0, 0}, {wakeFd, POLLIN, 0}};
        for (;;) {
            if (poll(watched, 2, -1) < 0) {
                if (errno == EINTR) {
                    continue;
                }
                return;
            }
            if (watched[1].revents != 0 || (watched[0].revents & POLLNVAL) != 0) {
                return;  // ended, or a descriptor closed: its writes tell that
            }
            if ((watched[0].revents & (POLLHUP | POLLERR)) != 0) {
                gone((watched[0].revents & POLLHUP) != 0 ? "hung up" : "its reader went away");
                return;
            }
        }
    }

    int wake;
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
        const int wake = eventfd(0, EFD_CLOEXEC);
        if (wake < 0) {
            return nullptr;
        }
        return std::make_unique<DescriptorWatch>(fd, wake, std::move(gone));
    };
}

}  // namespace tarnweld::ui
