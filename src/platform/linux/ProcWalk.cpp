#include "platform/linux/ProcWalk.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <initializer_list>
#include <memory>
#include <optional>
#include <string_view>
#include <utility>

#include "platform/linux/ProcStat.h"
#include "platform/linux/SmallFile.h"
#include "text/CaseFold.h"

namespace tarnweld::linux_platform {
namespace {

struct DirectoryCloser {
    void operator()(DIR* directory) const { closedir(directory); }
};
using Directory = std::unique_ptr<DIR, DirectoryCloser>;

// "PID/stat", "PID/task/TID/exe" and the like, relative to the root, built without touching the
// heap from names joined by slashes. A directory entry's name holds at most NAME_MAX characters,
// so a path of a process's or a thread's file always fits.
class ProcessPath {
public:
    ProcessPath(std::initializer_list<std::string_view> names) {
        char* out = text.data();
        for (const std::string_view name : names) {
            if (out != text.data()) {
                *out++ = '/';
            }
            out = std::copy(name.begin(), name.end(), out);
        }
        *out = '\0';
        length = static_cast<std::size_t>(out - text.data());
    }

    const char* c_str() const { return text.data(); }
    std::string_view view() const { return {text.data(), length}; }

private:
    std::array<char, 2 * NAME_MAX + sizeof "/task//cmdline"> text;
    std::size_t length = 0;
};

// Running out of descriptors or memory says nothing about a process: the walk itself failed,
// and taking the process for gone would report it stopped.
bool IsShortage(int error) {
    return error == EMFILE || error == ENFILE || error == ENOMEM;
}

// A name completed from the executable or the command line, or why it could not be read.
struct Completion {
    std::optional<std::string_view> name;
    int error = 0;
};

// The executable's link, when the kernel gives all of it: a target that fills the buffer may
// have been cut short.
Completion NameFromExecutableLink(int rootFd, std::string_view directory, std::string_view cutName,
                                  std::array<char, PATH_MAX>& buffer) {
    const ProcessPath path{directory, "exe"};
    const ssize_t length = readlinkat(rootFd, path.c_str(), buffer.data(), buffer.size());
    if (length < 0) {
        return {std::nullopt, errno};
    }
    if (static_cast<std::size_t>(length) >= buffer.size()) {
        return {};
    }
    return {NameFromExecutable(cutName,
                               std::string_view(buffer.data(), static_cast<std::size_t>(length)))};
}

// The start of PID/cmdline is enough for the first words, which can be paths; a word that
// reaches the end of the start may have been cut short, and is left out.
Completion NameFromCommandLineStart(int rootFd, std::string_view directory,
                                    std::string_view cutName, SmallFileReader& reader) {
    const ProcessPath path{directory, "cmdline"};
    const FileReading start = reader.ReadStart(rootFd, path.c_str(), PATH_MAX);
    if (start.Failed()) {
        return {std::nullopt, start.error};
    }
    std::string_view words = start.text;
    if (words.size() == PATH_MAX) {
        const auto lastEnd = words.rfind('\0');
        if (lastEnd == std::string_view::npos) {
            return {};
        }
        words = words.substr(0, lastEnd + 1);
    }
    return {NameFromCommandLine(cutName, words)};
}

// The name the kernel cut at 15 characters, completed from the executable or else from one of
// the first command-line words when either begins with it.
Completion CompleteCutName(int rootFd, std::string_view directory, std::string_view cutName,
                           std::array<char, PATH_MAX>& linkBuffer, SmallFileReader& reader) {
    const Completion fromExecutable =
        NameFromExecutableLink(rootFd, directory, cutName, linkBuffer);
    if (fromExecutable.name || IsShortage(fromExecutable.error)) {
        return fromExecutable;
    }
    const Completion fromCommandLine = NameFromCommandLineStart(rootFd, directory, cutName, reader);
    if (fromCommandLine.name || IsShortage(fromCommandLine.error)) {
        return fromCommandLine;
    }
    return {cutName};
}

// A thread of the process that still runs, as "PID/task/TID"; none where none is found.
struct RunningThread {
    std::optional<ProcessPath> directory;
    int error = 0;
};

RunningThread FindRunningThread(int rootFd, std::string_view pidName, SmallFileReader& reader) {
    const ProcessPath tasksPath{pidName, "task"};
    const int tasksFd = openat(rootFd, tasksPath.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (tasksFd < 0) {
        return {std::nullopt, errno};
    }
    const Directory tasks(fdopendir(tasksFd));
    if (!tasks) {
        const int error = errno;
        close(tasksFd);
        return {std::nullopt, error};
    }
    while (const dirent* const entry = readdir(tasks.get())) {
        const std::string_view tidName(entry->d_name);
        if (!ParseProcessId(tidName)) {
            continue;
        }
        const ProcessPath thread{pidName, "task", tidName};
        const FileReading reading =
            reader.ReadOnePiece(rootFd, ProcessPath{thread.view(), "stat"}.c_str());
        if (IsShortage(reading.error)) {
            return {std::nullopt, reading.error};
        }
        const auto stat = reading.Failed() ? std::nullopt : ParseStat(reading.text);
        if (stat && !HasThreadEnded(*stat)) {
            return {thread};
        }
    }
    return {};
}

// A process whose first thread ended while others run has no executable or command line left
// of its own; its running threads still have both.
Completion CompleteCutNameOfProcess(int rootFd, std::string_view pidName, const StatLine& stat,
                                    std::array<char, PATH_MAX>& linkBuffer,
                                    SmallFileReader& reader) {
    const std::string_view cutName = stat.name;
    if (!HasThreadEnded(stat)) {
        return CompleteCutName(rootFd, pidName, cutName, linkBuffer, reader);
    }
    const RunningThread running = FindRunningThread(rootFd, pidName, reader);
    if (IsShortage(running.error)) {
        return {std::nullopt, running.error};
    }
    return CompleteCutName(rootFd, running.directory ? running.directory->view() : pidName, cutName,
                           linkBuffer, reader);
}

}  // namespace

ProcWalk::ProcWalk(std::string root) : procRoot(std::move(root)) {}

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
    std::array<char, PATH_MAX> linkBuffer;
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
        const ProcessPath statPath{pidName, "stat"};
        const FileReading reading = statReader.ReadOnePiece(rootFd, statPath.c_str());
        if (IsShortage(reading.error)) {
            return false;
        }
        const auto stat = reading.Failed() ? std::nullopt : ParseStat(reading.text);
        if (!stat || HasEnded(*stat)) {
            continue;
        }
        std::string_view name = stat->name;
        if (IsCutName(name)) {
            // The cut name lives in the stat reader's buffer, so completing it has its own.
            const Completion completed =
                CompleteCutNameOfProcess(rootFd, pidName, *stat, linkBuffer, completionReader);
            if (IsShortage(completed.error)) {
                return false;
            }
            name = completed.name.value_or(name);
        }
        if (!visitor.OnProcessFound(name, *pid)) {
            return true;
        }
    }
}

std::string_view ProcWalk::CutName(std::string_view name) const {
    return name.size() > kCutNameLength ? name.substr(0, kCutNameLength) : std::string_view{};
}

void ProcWalk::CaselessKeyBeyondAscii(std::string_view name, std::string& key) const {
    text::FoldCase(name, key);
}

}  // namespace tarnweld::linux_platform
