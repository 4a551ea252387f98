#include "ui/journal/SystemJournal.h"

#include <sys/socket.h>
#include <sys/uio.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <string_view>
#include <vector>

// Otherwise every entry would carry the file, line and function of the call below.
#define SD_JOURNAL_SUPPRESS_LOCATION
#include <systemd/sd-journal.h>

namespace tarnweld::ui {

namespace {

// Where the native interface sends to.
constexpr std::string_view kSocketPath = "/run/systemd/journal/socket";

}  // namespace

// A connection attempt tells a missing socket (ENOENT) and one that nobody serves
// (ECONNREFUSED) without sending anything and without blocking.
std::error_code SystemJournal::Probe() {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        return {errno, std::system_category()};
    }
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    kSocketPath.copy(address.sun_path, sizeof address.sun_path - 1);
    const int connected = connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address);
    const int error = errno;
    close(fd);
    return connected == 0 ? std::error_code() : std::error_code(error, std::system_category());
}

std::error_code SystemJournal::Send(std::span<const std::string> fields) {
    if (const std::error_code unreachable = Probe()) {
        return unreachable;
    }
    std::vector<iovec> parts;
    parts.reserve(fields.size());
    for (const std::string& field : fields) {
        // The interface only reads the fields; iovec has no const form.
        parts.push_back({const_cast<char*>(field.data()), field.size()});
    }
    const int result = sd_journal_sendv(parts.data(), static_cast<int>(parts.size()));
    return result < 0 ? std::error_code(-result, std::system_category()) : std::error_code();
}

}  // namespace tarnweld::ui
