#include "platform/linux/BoundedQuery.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <map>
#include <utility>

#include "platform/linux/FileDescriptor.h"

namespace tarnweld::linux_platform {

namespace {

// What the child sends back in one write: a pipe delivers it whole.
template <typename Figures>
struct Answer {
    int result = -1;
    Figures figures{};
};

// Only what is safe after fork. Inherited descriptors would keep the program's outputs open,
// and the program's stop handlers would keep a stop signal from ending the child.
void LeaveTheProgram(int answerFd) {
    if (answerFd > 0) {
        close_range(0, static_cast<unsigned>(answerFd) - 1, 0);
    }
    close_range(static_cast<unsigned>(answerFd) + 1, ~0U, 0);
    struct sigaction defaultAction {};
    defaultAction.sa_handler = SIG_DFL;
    for (const int stopSignal : {SIGINT, SIGTERM, SIGHUP}) {
        sigaction(stopSignal, &defaultAction, nullptr);
    }
}

template <typename Figures>
[[noreturn]] void AnswerAndExit(const typename BoundedQuery<Figures>::QueryFunction& query,
                                const char* path, int answerFd) {
    LeaveTheProgram(answerFd);
    Answer<Figures> answer;
    answer.result = query(path, &answer.figures);
    [[maybe_unused]] const auto written = write(answerFd, &answer, sizeof answer);
    _exit(0);
}

bool WaitReadable(int fd, std::chrono::milliseconds timeout) {
    pollfd readable{fd, POLLIN, 0};
    const auto milliseconds = static_cast<int>(timeout.count());
    for (;;) {
        const int ready = poll(&readable, 1, milliseconds);
        if (ready >= 0 || errno != EINTR) {
            return ready > 0;
        }
    }
}

bool HasEnded(pid_t child) {
    return waitpid(child, nullptr, WNOHANG) != 0;
}

}  // namespace

template <typename Figures>
BoundedQuery<Figures>::BoundedQuery(std::chrono::milliseconds wait, QueryFunction function)
    : timeout(wait), query(std::move(function)) {}

// Stuck children are killed, and reaped where they have ended already. Waiting for the others
// could block on one the kernel holds: those are the init process's to reap once the program
// has ended.
template <typename Figures>
BoundedQuery<Figures>::~BoundedQuery() {
    for (const auto& [path, child] : stuck) {
        kill(child, SIGKILL);
        HasEnded(child);
    }
}

template <typename Figures>
std::optional<Figures> BoundedQuery<Figures>::Query(const std::string& path) {
    ReapEnded();
    if (stuck.contains(path)) {
        return std::nullopt;
    }
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) {
        return std::nullopt;
    }
    const FileDescriptor answers(fds[0]);
    FileDescriptor answerEnd(fds[1]);
    const pid_t child = fork();
    if (child == 0) {
        AnswerAndExit<Figures>(query, path.c_str(), answerEnd.get());
    }
    answerEnd.Close();
    if (child < 0) {
        return std::nullopt;  // no process to spare: the query fails like any other
    }
    Answer<Figures> answer;
    if (!WaitReadable(answers.get(), timeout)) {
        stuck.emplace(path, child);
        return std::nullopt;
    }
    const bool read = ::read(answers.get(), &answer, sizeof answer) == sizeof answer;
    waitpid(child, nullptr, 0);
    if (!read || answer.result != 0) {
        return std::nullopt;
    }
    return answer.figures;
}

template <typename Figures>
void BoundedQuery<Figures>::ReapEnded() {
    std::erase_if(stuck, [](const auto& entry) { return HasEnded(entry.second); });
}

template <typename Figures>
bool BoundedQuery<Figures>::ReapIfOwn(pid_t child) {
    const auto own = std::find_if(stuck.begin(), stuck.end(),
                                  [child](const auto& entry) { return entry.second == child; });
    if (own == stuck.end()) {
        return false;
    }
    if (HasEnded(child)) {
        stuck.erase(own);
    }
    return true;
}

template class BoundedQuery<struct statvfs>;
template class BoundedQuery<struct stat>;

}  // namespace tarnweld::linux_platform
