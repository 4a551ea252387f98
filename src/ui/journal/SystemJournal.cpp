#include "ui/journal/SystemJournal.h"

#include <poll.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string_view>

namespace tarnweld::ui {

namespace {

constexpr std::string_view kSocketPath = "/run/systemd/journal/socket";

std::error_code LastError() {
    return {errno, std::system_category()};
}

// The native protocol: "NAME=value\n", or, for a value that holds a line feed, the name, a line
// feed, the value's length as 64 bits little-endian, the value and a line feed.
std::string Datagram(std::span<const std::string> fields) {
    std::string datagram;
    for (const std::string& field : fields) {
        const std::size_t equals = field.find('=');
        const std::string_view value = std::string_view(field).substr(equals + 1);
        if (value.find('\n') == std::string_view::npos) {
            datagram += field;
        } else {
            datagram.append(field, 0, equals);
            datagram += '\n';
            auto length = static_cast<std::uint64_t>(value.size());
            for (int byte = 0; byte < 8; ++byte, length >>= 8) {
                datagram += static_cast<char>(length & 0xff);
            }
            datagram += value;
        }
        datagram += '\n';
    }
    return datagram;
}

// A journal that stopped, or one that went away, since the socket was connected.
bool IsStaleConnection(int error) {
    return error == ECONNREFUSED || error == ECONNRESET || error == ENOTCONN || error == EPIPE;
}

}  // namespace

SystemJournal::SystemJournal() : wakeFd(eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK)) {}

SystemJournal::~SystemJournal() {
    Disconnect();
    if (wakeFd >= 0) {
        close(wakeFd);
    }
}

// Connecting tells a missing socket (ENOENT) and one that nobody serves (ECONNREFUSED) without
// sending anything and without blocking.
std::error_code SystemJournal::Probe() {
    Disconnect();
    return Connect();
}

std::error_code SystemJournal::Send(std::span<const std::string> fields) {
    const std::string datagram = Datagram(fields);
    for (bool reconnected = false;;) {
        if (socketFd < 0) {
            if (const std::error_code unreachable = Connect()) {
                return unreachable;
            }
            reconnected = true;
        }
        if (send(socketFd, datagram.data(), datagram.size(), MSG_DONTWAIT | MSG_NOSIGNAL) >= 0) {
            return {};
        }
        const int error = errno;
        if (error == EAGAIN || error == EWOULDBLOCK) {
            return std::make_error_code(std::errc::resource_unavailable_try_again);
        }
        if (error == EINTR) {
            continue;
        }
        Disconnect();
        if (reconnected || !IsStaleConnection(error)) {
            return {error, std::system_category()};
        }
    }
}

// A connected datagram socket is writable once its peer's queue has room.
void SystemJournal::WaitForRoom() {
    pollfd waits[] = {{socketFd, POLLOUT, 0}, {wakeFd, POLLIN, 0}};
    while (poll(waits, 2, -1) < 0 && errno == EINTR) {
    }
    if ((waits[1].revents & POLLIN) != 0) {
        eventfd_t count = 0;
        eventfd_read(wakeFd, &count);
    }
}

void SystemJournal::Interrupt() {
    eventfd_write(wakeFd, 1);
}

std::error_code SystemJournal::Connect() {
    socketFd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (socketFd < 0) {
        return LastError();
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    kSocketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    if (connect(socketFd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        const std::error_code refused = LastError();
        Disconnect();
        return refused;
    }
    return {};
}

void SystemJournal::Disconnect() {
    if (socketFd >= 0) {
        close(socketFd);
        socketFd = -1;
    }
}

}  // namespace tarnweld::ui
