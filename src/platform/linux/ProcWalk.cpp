#include "platform/linux/ProcWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <memory>
#include <optional>
#include <span>
#include <string_view>
#include <utility>

#include "platform/linux/FileDescriptor.h"
#include "platform/linux/ProcStat.h"

namespace tarnweld::linux_platform {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// "PID/stat" and the like, relative to the root, built without touching the heap. A directory
// entry's name holds at most NAME_MAX characters, so the path always fits.
class ProcessPath {
public:
    ProcessPath(std::string_view pidName, std::string_view file) {
        char* out = std::copy(pidName.begin(), pidName.end(), text.data());
        *out++ = '/';
        *std::copy(file.begin(), file.end(), out) = '\0';
    }

    const char* c_str() const { return text.data(); }

private:
    std::array<char, NAME_MAX + sizeof "/cmdline"> text;
};

// One read, retried when a signal interrupts it. The kernel hands out a proc file's text in one
// piece when the buffer can hold it, so a short read ends the file; this saves a read per file.
std::optional<std::size_t> ReadOnce(int fd, std::span<char> buffer) {
    for (;;) {
        const ssize_t count = read(fd, buffer.data(), buffer.size());
        if (count >= 0) {
            return static_cast<std::size_t>(count);
        }
        if (errno != EINTR) {
            return std::nullopt;
        }
    }
}

// The whole of PID/stat, growing the buffer only for a stat longer than any seen before.
std::optional<std::string_view> ReadStat(int rootFd, std::string_view pidName,
                                         std::vector<char>& buffer) {
    const ProcessPath path(pidName, "stat");
    const FileDescriptor file(openat(rootFd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::nullopt;
    }
    std::size_t length = 0;
    for (;;) {
        const auto count = ReadOnce(file.get(), std::span(buffer).subspan(length));
        if (!count) {
            return std::nullopt;
        }
        length += *count;
        if (length < buffer.size()) {
            return std::string_view(buffer.data(), length);
        }
        buffer.resize(buffer.size() * 2);
    }
}

std::optional<std::string_view> ReadExecutableTarget(int rootFd, std::string_view pidName,
                                                     std::array<char, PATH_MAX>& buffer) {
    const ProcessPath path(pidName, "exe");
    const ssize_t length = readlinkat(rootFd, path.c_str(), buffer.data(), buffer.size());
    // A target that fills the buffer may have been cut short.
    if (length < 0 || static_cast<std::size_t>(length) >= buffer.size()) {
        return std::nullopt;
    }
    return std::string_view(buffer.data(), static_cast<std::size_t>(length));
}

// The start of PID/cmdline: enough for a first word that can be a path.
std::optional<std::string_view> ReadCommandLineStart(int rootFd, std::string_view pidName,
                                                     std::array<char, PATH_MAX>& buffer) {
    const ProcessPath path(pidName, "cmdline");
    const FileDescriptor file(openat(rootFd, path.c_str(), O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return std::nullopt;
    }
    const auto length = ReadOnce(file.get(), buffer);
    if (!length) {
        return std::nullopt;
    }
    const std::string_view start(buffer.data(), *length);
    // A first word that fills the buffer is longer than any path and may have been cut short.
    if (*length == buffer.size() && start.find('\0') == std::string_view::npos) {
        return std::nullopt;
    }
    return start;
}

// The name the kernel cut at 15 characters, completed from the executable or else from the
// first command-line word when either begins with it.
std::string_view CompleteCutName(int rootFd, std::string_view pidName, std::string_view cutName,
                                 std::array<char, PATH_MAX>& buffer) {
    if (const auto target = ReadExecutableTarget(rootFd, pidName, buffer)) {
        if (const auto name = NameFromExecutable(cutName, *target)) {
            return *name;
        }
    }
    if (const auto commandLine = ReadCommandLineStart(rootFd, pidName, buffer)) {
        if (const auto name = NameFromCommandLine(cutName, *commandLine)) {
            return *name;
        }
    }
    return cutName;
}

// Running out of descriptors or memory says nothing about a process: the walk itself failed,
// and taking the process for gone would report it stopped.
bool IsShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

}  // namespace

ProcWalk::ProcWalk(std::string root) : procRoot(std::move(root)), statBuffer(1024) {}

bool ProcWalk::EnumerateProcesses(platform::ProcessVisitor& visitor) {
    const int rootFd = open(procRoot.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (rootFd < 0) {
        return false;
    }
    const Directory directory(fdopendir(rootFd));
    if (!directory) {
        close(rootFd);
        return false;
    }
    std::array<char, PATH_MAX> nameBuffer;
    for (;;) {
        errno = 0;
        const dirent* const entry = readdir(directory.get());
        if (!entry) {
            return errno == 0;
        }
        const std::string_view pidName(entry->d_name);
        const auto pid = ParseProcessId(pidName);
        if (!pid) {
            continue;
        }
        errno = 0;
        const auto stat = ReadStat(rootFd, pidName, statBuffer);
        const auto statName = stat ? ParseStatName(*stat) : std::nullopt;
        if (!statName) {
            if (IsShortage(errno)) {
                return false;
            }
            continue;
        }
        const std::string_view name = IsCutName(*statName)
                                          ? CompleteCutName(rootFd, pidName, *statName, nameBuffer)
                                          : *statName;
        if (IsShortage(errno)) {
            return false;
        }
        if (!visitor.OnProcessFound(name, *pid)) {
            return true;
        }
    }
}

}  // namespace tarnweld::linux_platform
