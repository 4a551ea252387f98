/*
 * Starts real programs for the tests, gathers what they write and cleans up after them. A test may
 * copy a program into a temporary folder, then start it with pipes for its output. Once the start
 * has been tried, each pipe gives up its write end and a detached thread reads into state shared
 * with the pipe object, on which the waiting calls block. Text is UTF-8 outside and converted to
 * UTF-16 for the system calls.
 */
#include "WindowsTesting.h"

#include <condition_variable>
#include <cstdint>
#include <mutex>

#include <windows.h>

#include "platform/windows/WideText.h"

namespace tarnweld::windows_testing {

namespace {

using windows_platform::Utf16Of;
using windows_platform::Utf8Of;

// Keeps the backslash; a path without one gives an empty string, since npos + 1 is 0.
std::string FolderOf(const std::string& path) {
    return path.substr(0, path.find_last_of('\\') + 1);
}

// A command line that the C runtime splits back into these arguments.
std::wstring CommandLine(const std::string& path, const std::vector<std::string>& arguments) {
    std::wstring line = L"\"" + Utf16Of(path).value() + L"\"";
    for (const std::string& argument : arguments) {
        line += L" \"";
        const std::wstring wide = Utf16Of(argument).value();
        for (const wchar_t c : wide) {
            // A quote inside an argument is escaped so that it does not end the argument: a"b is
            // passed as "a\"b".
            line += c == L'"' ? std::wstring(L"\\\"") : std::wstring(1, c);
        }
        line += L"\"";
    }
    return line;
}

// This process's environment with the given variables set, as CreateProcessW takes it.
std::wstring EnvironmentWith(const std::vector<std::pair<std::string, std::string>>& changes) {
    std::wstring block;
    wchar_t* const current = GetEnvironmentStringsW();
    // The block is a run of null-terminated strings closed by an empty one, so each step skips the
    // text and its null.
    for (const wchar_t* entry = current; *entry != L'\0'; entry += wcslen(entry) + 1) {
        const std::wstring_view text(entry);
        bool replaced = false;
        for (const auto& [name, value] : changes) {
            // The equals sign is part of the comparison, so that setting PATH does not drop
            // PATHEXT.
            replaced = replaced || text.starts_with(Utf16Of(name).value() + L"=");
        }
        if (!replaced) {
            block.append(text).push_back(L'\0');
        }
    }
    FreeEnvironmentStringsW(current);
    for (const auto& [name, value] : changes) {
        block.append(Utf16Of(name).value() + L"=" + Utf16Of(value).value()).push_back(L'\0');
    }
    block.push_back(L'\0');
    return block;
}

}  // namespace

std::string TestProgramsFolder() {
    wchar_t path[MAX_PATH] = {};
    GetModuleFileNameW(nullptr, path, MAX_PATH);
    return FolderOf(Utf8Of(path));
}

std::string ProgramPath() {
    const std::string tests = TestProgramsFolder();
    return FolderOf(tests.substr(0, tests.size() - 1)) + "tarnweld.exe";
}

unsigned long long NextHandleValue() {
    const HANDLE probe = CreateEventW(nullptr, TRUE, FALSE, nullptr);
    const auto value = reinterpret_cast<std::uintptr_t>(probe);
    CloseHandle(probe);
    return value;
}

TempFolder::TempFolder() {
    wchar_t base[MAX_PATH] = {};
    GetTempPathW(MAX_PATH, base);
    const std::wstring folder = std::wstring(base) + L"tarnweld-test-" +
                                std::to_wstring(GetCurrentProcessId()) + L"-" +
                                std::to_wstring(GetTickCount());
    CreateDirectoryW(folder.c_str(), nullptr);
    path = Utf8Of(folder) + "\\";
}

// Removes only files directly in the folder. A program still running from it keeps its file from
// being deleted, so declare the folder before the ChildProcess, which is then destroyed first.
TempFolder::~TempFolder() {
    WIN32_FIND_DATAW found{};
    const std::wstring folder = Utf16Of(path).value();
    const HANDLE search = FindFirstFileW((folder + L"*").c_str(), &found);
    if (search != INVALID_HANDLE_VALUE) {
        do {
            // The search also yields the entries . and .., on which the deletion merely fails.
            DeleteFileW((folder + found.cFileName).c_str());
        } while (FindNextFileW(search, &found));
        // An open search would keep the folder from going away.
        FindClose(search);
    }
    RemoveDirectoryW(folder.c_str());
}

std::string TempFolder::CopyProgram(const std::string& from, const std::string& name) const {
    const std::string to = path + name;
    CopyFileW(Utf16Of(from).value().c_str(), Utf16Of(to).value().c_str(), FALSE);
    return to;
}

// The reader thread holds it too: it lets go when the last writer has closed the pipe, which a
// program that is slow to end may do after the test.
struct OutputPipe::State {
    State() = default;
    State(const State&) = delete;
    State& operator=(const State&) = delete;
    ~State() {
        for (const HANDLE end : {readEnd, writeEnd}) {
            // Null marks an end that is already closed, so no handle is closed twice.
            if (end != nullptr) {
                CloseHandle(end);
            }
        }
    }

    HANDLE readEnd = nullptr;
    HANDLE writeEnd = nullptr;
    // Guards text and ended, which the reader thread writes; the handles are settled before that
    // thread starts.
    mutable std::mutex mutex;
    mutable std::condition_variable grown;
    std::string text;
    bool ended = false;
};

OutputPipe::OutputPipe() : state(std::make_shared<State>()) {
    SECURITY_ATTRIBUTES inherited{sizeof inherited, nullptr, TRUE};
    CreatePipe(&state->readEnd, &state->writeEnd, &inherited, 0);
    // The child must inherit the write end alone: with a read end of its own, it would never
    // notice that the reader has gone.
    SetHandleInformation(state->readEnd, HANDLE_FLAG_INHERIT, 0);
}

OutputPipe::~OutputPipe() = default;

void* OutputPipe::WriteEnd() const {
    return state->writeEnd;
}

// Call it after the child has been created, since the child inherits the write end. While this
// process kept its copy, the reader would never see the end.
void OutputPipe::Started() {
    CloseHandle(state->writeEnd);
    state->writeEnd = nullptr;
    // After CloseReader no thread starts and ended stays false, so WaitForEnd uses up its whole
    // timeout.
    if (state->readEnd == nullptr) {
        return;
    }
    std::thread([shared = state] {
        char buffer[4096];
        DWORD read = 0;
        // Blocks without the lock, so Text and the waits can go on meanwhile; it fails once the
        // last writer has closed the pipe.
        while (ReadFile(shared->readEnd, buffer, sizeof buffer, &read, nullptr) && read > 0) {
            const std::lock_guard lock(shared->mutex);
            shared->text.append(buffer, read);
            shared->grown.notify_all();
        }
        const std::lock_guard lock(shared->mutex);
        shared->ended = true;
        shared->grown.notify_all();
    }).detach();
}

// Must come before the child is started, because afterwards the reader thread is using this
// handle.
void OutputPipe::CloseReader() {
    CloseHandle(state->readEnd);
    state->readEnd = nullptr;
}

std::string OutputPipe::Text() const {
    const std::lock_guard lock(state->mutex);
    return state->text;
}

bool OutputPipe::WaitFor(std::string_view text, std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state->mutex);
    // The whole text is searched after each read, so a match split over two reads is found, and
    // one already there returns at once.
    return state->grown.wait_for(lock, timeout,
                                 [&] { return state->text.find(text) != std::string::npos; });
}

bool OutputPipe::WaitForEnd(std::chrono::milliseconds timeout) const {
    std::unique_lock lock(state->mutex);
    return state->grown.wait_for(lock, timeout, [&] { return state->ended; });
}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments)
    : ChildProcess(path, arguments, Options{}) {}

ChildProcess::ChildProcess(const std::string& path, const std::vector<std::string>& arguments,
                           const Options& options) {
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    const bool redirected = options.output != nullptr || options.error != nullptr;
    if (options.withoutStandardHandles) {
        // The three handles stay null, which gives the child none, even when pipes are set in the
        // options.
        startup.dwFlags = STARTF_USESTDHANDLES;
    } else if (redirected) {
        startup.dwFlags = STARTF_USESTDHANDLES;
        // The flag applies to all three handles, so those without a pipe must be filled with this
        // process's own.
        startup.hStdInput = GetStdHandle(STD_INPUT_HANDLE);
        startup.hStdOutput = options.output != nullptr ? options.output->WriteEnd()
                                                       : GetStdHandle(STD_OUTPUT_HANDLE);
        startup.hStdError =
            options.error != nullptr ? options.error->WriteEnd() : GetStdHandle(STD_ERROR_HANDLE);
    }
    // CreateProcessW may write into the command line, so it needs a buffer that can be changed.
    std::wstring commandLine = CommandLine(path, arguments);
    std::wstring environment = EnvironmentWith(options.environment);
    PROCESS_INFORMATION started{};
    if (CreateProcessW(Utf16Of(path).value().c_str(), commandLine.data(), nullptr, nullptr,
                       redirected, CREATE_UNICODE_ENVIRONMENT, environment.data(), nullptr,
                       &startup, &started)) {
        CloseHandle(started.hThread);
        // Holding this handle also keeps the system from giving the pid to another process. After
        // a failed start it stays null and the pid 0.
        process = started.hProcess;
        pid = started.dwProcessId;
    }
    // Done after a failed start too, so that the reader sees the end instead of waiting for a
    // writer that never came.
    for (OutputPipe* pipe : {options.output, options.error}) {
        if (pipe != nullptr) {
            pipe->Started();
        }
    }
}

ChildProcess::~ChildProcess() {
    if (process != nullptr) {
        Terminate();
        CloseHandle(process);
    }
}

void ChildProcess::Terminate() {
    // A timeout of zero only asks whether it still runs; a program that has ended keeps its own
    // exit code.
    if (process != nullptr && WaitForSingleObject(process, 0) == WAIT_TIMEOUT) {
        TerminateProcess(process, 1);
        // TerminateProcess returns before the process is gone; the wait, ten seconds at most, lets
        // a test then expect it to be off the process list.
        WaitForSingleObject(process, 10'000);
    }
}

std::optional<unsigned long> ChildProcess::WaitForExit(std::chrono::milliseconds timeout) {
    // A program that never started gives nothing, just as one still running does; check the object
    // itself to tell them apart.
    if (process == nullptr ||
        WaitForSingleObject(process, static_cast<DWORD>(timeout.count())) != WAIT_OBJECT_0) {
        return std::nullopt;
    }
    DWORD code = 0;
    GetExitCodeProcess(process, &code);
    return code;
}

}  // namespace tarnweld::windows_testing
