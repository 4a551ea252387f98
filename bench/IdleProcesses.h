#pragma once

#include <fcntl.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace tarnweld::bench {

// Idle child processes under one short name, all killed and reaped when this goes away. A
// child also dies with the benchmark should it end without unwinding.
class IdleProcesses {
public:
    // Starts as many as it can; count() tells how many. The name is cut at 15 characters.
    explicit IdleProcesses(int count, std::string name = "tw-idle") {
        int ready[2];
        if (count <= 0 || pipe(ready) != 0) {
            return;
        }
        ForkChildren(count, [&](pid_t parent) { RunChild(parent, name.c_str(), ready[1]); });
        close(ready[1]);
        // Every child has its own name before any walk is timed.
        char byte;
        for (std::size_t got = 0; got < children.size() && read(ready[0], &byte, 1) == 1;) {
            ++got;
        }
        close(ready[0]);
    }

    // Copies of a program run with one argument, such as "/bin/sleep" "infinity": each runs
    // the program itself, with its own executable and command line. Done once every copy has
    // started the program.
    IdleProcesses(int count, const std::string& program, const std::string& argument) {
        int started[2];
        if (count <= 0 || pipe2(started, O_CLOEXEC) != 0) {
            return;
        }
        ForkChildren(count,
                     [&](pid_t parent) { RunProgram(parent, program.c_str(), argument.c_str()); });
        close(started[1]);
        // The pipe's last writer goes with the last copy's exec (or its end).
        char byte;
        while (read(started[0], &byte, 1) > 0) {
        }
        close(started[0]);
    }
    IdleProcesses(const IdleProcesses&) = delete;
    IdleProcesses& operator=(const IdleProcesses&) = delete;
    ~IdleProcesses() { Reap(); }

    int count() const { return static_cast<int>(children.size()); }

private:
    // As many as it can, each running child(parent), which does not return.
    template <typename Child>
    void ForkChildren(int count, Child child) {
        const pid_t parent = getpid();
        for (int i = 0; i < count; ++i) {
            const pid_t forked = fork();
            if (forked < 0) {
                break;
            }
            if (forked == 0) {
                child(parent);
            }
            children.push_back(forked);
        }
    }

    [[noreturn]] static void RunChild(pid_t parent, const char* name, int readyFd) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(0);
        }
        prctl(PR_SET_NAME, name);
        const char byte = 1;
        if (write(readyFd, &byte, 1) != 1) {
            _exit(1);
        }
        for (;;) {
            pause();
        }
    }

    // The death signal outlives the exec of a program that is not set-user-id.
    [[noreturn]] static void RunProgram(pid_t parent, const char* program, const char* argument) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) {
            _exit(0);
        }
        const char* const arguments[] = {program, argument, nullptr};
        execv(program, const_cast<char* const*>(arguments));
        _exit(127);
    }

    void Reap() {
        for (const pid_t child : children) {
            kill(child, SIGKILL);
        }
        for (const pid_t child : children) {
            waitpid(child, nullptr, 0);
        }
        children.clear();
    }

    std::vector<pid_t> children;
};

}  // namespace tarnweld::bench
