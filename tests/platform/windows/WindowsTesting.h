#pragma once

#include <chrono>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <thread>
#include <utility>
#include <vector>

namespace tarnweld::windows_testing {

using namespace std::chrono_literals;

// The folder of the test programs and the programs they start, ending in a backslash.
std::string TestProgramsFolder();
// The program itself, at the top of the build folder.
std::string ProgramPath();
// The value the next handle of this process gets. The system hands out the lowest free slot,
// so the value only grows while handles are held open; it stands in for a count of open
// handles, which Wine does not keep.
unsigned long long NextHandleValue();

// An empty folder of its own under the system's temporary folder, removed with what it holds.
class TempFolder {
public:
    TempFolder();
    ~TempFolder();
    TempFolder(const TempFolder&) = delete;
    TempFolder& operator=(const TempFolder&) = delete;

    // The folder, ending in a backslash.
    const std::string& Path() const { return path; }
    // A copy of a program under another name in this folder; its full path.
    std::string CopyProgram(const std::string& from, const std::string& name) const;

private:
    std::string path;
};

// What a started program's standard output or error gathers, read on a thread of its own.
class OutputPipe {
public:
    OutputPipe();
    ~OutputPipe();
    OutputPipe(const OutputPipe&) = delete;
    OutputPipe& operator=(const OutputPipe&) = delete;

    // The end the program writes to (a HANDLE); kept until the program has it.
    void* WriteEnd() const;
    // Closes this process's copy of the write end, so the reader sees the end of the output;
    // then starts reading.
    void Started();
    // Closes the read end before anything is read: the program then writes into a pipe whose
    // reader has gone.
    void CloseReader();
    std::string Text() const;
    // Waits until the output holds the text; false when the time ran out first.
    bool WaitFor(std::string_view text, std::chrono::milliseconds timeout) const;
    // Waits until every program that could write has closed the pipe.
    bool WaitForEnd(std::chrono::milliseconds timeout) const;

private:
    struct State;
    std::shared_ptr<State> state;
};

// A program started by a test and ended, if it still runs, when the test is done with it.
class ChildProcess {
public:
    struct Options {
        std::vector<std::pair<std::string, std::string>> environment;  // added to this one's
        OutputPipe* output = nullptr;
        OutputPipe* error = nullptr;
        // As Explorer or a shortcut starts a window program: no standard handle at all, where
        // otherwise Wine hands on this process's own.
        bool withoutStandardHandles = false;
    };

    ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                 const Options& options);
    ChildProcess(const std::string& path, const std::vector<std::string>& arguments);
    ~ChildProcess();
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    explicit operator bool() const { return process != nullptr; }
    unsigned long Pid() const { return pid; }
    void Terminate();
    // Its exit code once it has ended within the time; nothing while it runs.
    std::optional<unsigned long> WaitForExit(std::chrono::milliseconds timeout);

private:
    void* process = nullptr;
    unsigned long pid = 0;
};

// Polls a condition until it holds or the time runs out.
template <typename Condition>
bool Eventually(Condition condition, std::chrono::milliseconds timeout = 20s) {
    const auto end = std::chrono::steady_clock::now() + timeout;
    while (!condition()) {
        if (std::chrono::steady_clock::now() >= end) {
            return false;
        }
        std::this_thread::sleep_for(50ms);
    }
    return true;
}

}  // namespace tarnweld::windows_testing
