#include "ui/win32/ConsoleStop.h"

#include <windows.h>

namespace tarnweld::ui {

namespace {

// An event object, closed when it goes.
class Event {
public:
    explicit Event(bool manualReset) : handle(CreateEventW(nullptr, manualReset, FALSE, nullptr)) {}
    ~Event() { CloseHandle(handle); }
    Event(const Event&) = delete;
    Event& operator=(const Event&) = delete;

    HANDLE get() const { return handle; }

private:
    HANDLE handle;
};

// Shared with the handler, which the system calls on a thread of its own and may call at any
// time, so it lives as long as the program.
struct Signals {
    Event requested{false};  // taken by one wait
    Event finished{true};    // the stop has run its course
};

Signals& Shared() {
    static Signals signals;
    return signals;
}

BOOL WINAPI HandleConsoleEvent(DWORD event) {
    return ConsoleStop::OnConsoleEvent(event) ? TRUE : FALSE;
}

}  // namespace

ConsoleStop::ConsoleStop() {
    ResetEvent(Shared().finished.get());
    ResetEvent(Shared().requested.get());
    // Fails where there is no such console, or where the program already has one.
    AttachConsole(ATTACH_PARENT_PROCESS);
    SetConsoleCtrlHandler(HandleConsoleEvent, TRUE);
}

// The system holds a lock while a handler runs, and taking the handler away needs that lock:
// a handler waiting for the stop is let go first. One that runs after that returns at once.
ConsoleStop::~ConsoleStop() {
    SetEvent(Shared().finished.get());
    SetConsoleCtrlHandler(HandleConsoleEvent, FALSE);
}

bool ConsoleStop::WaitForStop(int timeoutMilliseconds) {
    const DWORD timeout =
        timeoutMilliseconds < 0 ? INFINITE : static_cast<DWORD>(timeoutMilliseconds);
    return WaitForSingleObject(Shared().requested.get(), timeout) == WAIT_OBJECT_0;
}

void ConsoleStop::Request() {
    SetEvent(Shared().requested.get());
}

bool ConsoleStop::OnConsoleEvent(unsigned long event) {
    switch (event) {
        case CTRL_C_EVENT:
        case CTRL_BREAK_EVENT:
            SetEvent(Shared().requested.get());
            return true;
        // The process goes once the handler returns: it waits for the stop to run its course.
        case CTRL_CLOSE_EVENT:
        case CTRL_LOGOFF_EVENT:
        case CTRL_SHUTDOWN_EVENT:
            SetEvent(Shared().requested.get());
            WaitForSingleObject(Shared().finished.get(), INFINITE);
            return true;
        default:
            return false;
    }
}

}  // namespace tarnweld::ui
