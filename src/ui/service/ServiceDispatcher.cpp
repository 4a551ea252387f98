#include "ui/service/ServiceDispatcher.h"

#include <cstdlib>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <utility>

#include "ui/eventlog/EventLogEntry.h"
#include "ui/eventlog/EventLogFrontEnd.h"
#include "ui/eventlog/SystemEventLog.h"
#include "ui/service/ServiceBackend.h"
#include "ui/service/StopEvent.h"
#include "ui/win32/WideText.h"

#include <windows.h>

namespace tarnweld::ui {

namespace {

constexpr const wchar_t* kServiceName = L"Tarnweld";
constexpr const char* kEventSource = "Tarnweld";
// How long the control manager waits for the next word while the service starts or stops: the
// clock-speed measurement takes up to a second, and at the idle class on a busy machine a
// good deal longer.
constexpr DWORD kStartWaitHint = 30000;
constexpr DWORD kStopWaitHint = 1000;

// The service's status as the control manager sees it; reported from the handler's thread
// and the service's own.
class StatusReport {
public:
    explicit StatusReport(SERVICE_STATUS_HANDLE serviceHandle) : handle(serviceHandle) {
        status.dwServiceType = SERVICE_WIN32_OWN_PROCESS;
    }

    void Set(DWORD state, DWORD exitCode = NO_ERROR, DWORD serviceExitCode = 0) {
        const std::lock_guard<std::mutex> held(lock);
        if (status.dwCurrentState == SERVICE_STOPPED) {
            return;
        }
        const bool pending = state == SERVICE_START_PENDING || state == SERVICE_STOP_PENDING;
        status.dwCurrentState = state;
        status.dwControlsAccepted =
            state == SERVICE_RUNNING
                ? SERVICE_ACCEPT_STOP | SERVICE_ACCEPT_SHUTDOWN | SERVICE_ACCEPT_PRESHUTDOWN
                : 0;
        status.dwWin32ExitCode = exitCode;
        status.dwServiceSpecificExitCode = serviceExitCode;
        status.dwCheckPoint = pending ? status.dwCheckPoint + 1 : 0;
        status.dwWaitHint = state == SERVICE_START_PENDING  ? kStartWaitHint
                            : state == SERVICE_STOP_PENDING ? kStopWaitHint
                                                            : 0;
        SetServiceStatus(handle, &status);
    }

    // A stop that is already under way is not set back to pending.
    void StopPending() {
        {
            const std::lock_guard<std::mutex> held(lock);
            if (status.dwCurrentState != SERVICE_RUNNING) {
                return;
            }
        }
        Set(SERVICE_STOP_PENDING);
    }

private:
    SERVICE_STATUS_HANDLE handle;
    std::mutex lock;
    SERVICE_STATUS status{};
};

// What the service's thread and the control handler share.
struct Service {
    StopEvent stop;
    std::unique_ptr<StatusReport> status;
};

struct Dispatch {
    std::vector<std::string> commandLine;
    ServiceProgram program;
    int exitStatus = EXIT_SUCCESS;
};

Dispatch& Dispatched() {
    static Dispatch dispatch;
    return dispatch;
}

DWORD WINAPI HandleControl(DWORD control, DWORD, void*, void* context) {
    Service& service = *static_cast<Service*>(context);
    return TakeServiceControl(control, service.stop, [&service] { service.status->StopPending(); });
}

// Start parameters, where the service was started with any, stand in for the command line's.
std::vector<std::string> ArgumentsOf(DWORD count, wchar_t** parameters) {
    const std::vector<std::string>& commandLine = Dispatched().commandLine;
    if (count <= 1) {
        return commandLine;
    }
    std::vector<std::string> arguments{commandLine.empty() ? std::string() : commandLine.front()};
    for (DWORD index = 1; index < count; ++index) {
        arguments.push_back(ToUtf8(parameters[index]));
    }
    return arguments;
}

void WINAPI ServiceMain(DWORD count, wchar_t** parameters) {
    // The handler may still be called once this has returned.
    static Service service;
    // A service of its own process may be installed under any name: the one it was given.
    const SERVICE_STATUS_HANDLE handle = RegisterServiceCtrlHandlerExW(
        count > 0 ? parameters[0] : kServiceName, HandleControl, &service);
    if (handle == nullptr) {
        Dispatched().exitStatus = EXIT_FAILURE;
        return;
    }
    service.status = std::make_unique<StatusReport>(handle);
    service.status->Set(SERVICE_START_PENDING);

    // A service's entries have nowhere else to go: without its source the service does not run.
    auto eventLog = std::make_unique<SystemEventLog>(kEventSource);
    if (!eventLog->SourceRegistered()) {
        Dispatched().exitStatus = EXIT_FAILURE;
        service.status->Set(SERVICE_STOPPED, ERROR_NOT_FOUND);
        return;
    }
    // The window's notices become warnings, written apart from the events, so that an entry
    // the log refuses can be told too.
    const auto notices = std::make_shared<SystemEventLog>(kEventSource);
    const std::unique_ptr<Backend> backend = WithEventLog(
        std::move(eventLog),
        std::make_unique<ServiceBackend>(
            service.stop, [] { service.status->Set(SERVICE_RUNNING); },
            [notices](std::string_view notice) { notices->Report(NoticeEntry(notice)); }));
    Dispatched().program(*backend, ArgumentsOf(count, parameters));
    const int exitStatus = backend->Finish();
    Dispatched().exitStatus = exitStatus;
    if (exitStatus == EXIT_SUCCESS) {
        service.status->Set(SERVICE_STOPPED);
    } else {
        service.status->Set(SERVICE_STOPPED, ERROR_SERVICE_SPECIFIC_ERROR,
                            static_cast<DWORD>(exitStatus));
    }
}

}  // namespace

unsigned long TakeServiceControl(unsigned long control, StopRequests& stop,
                                 const std::function<void()>& stopPending) {
    switch (control) {
        case SERVICE_CONTROL_STOP:
        case SERVICE_CONTROL_SHUTDOWN:
        case SERVICE_CONTROL_PRESHUTDOWN:
            stopPending();
            stop.Request();
            return NO_ERROR;
        case SERVICE_CONTROL_INTERROGATE:
            return NO_ERROR;
        default:
            return ERROR_CALL_NOT_IMPLEMENTED;
    }
}

std::optional<int> RunAsService(std::vector<std::string> commandLine, ServiceProgram program) {
    Dispatched().commandLine = std::move(commandLine);
    Dispatched().program = std::move(program);
    std::wstring name = kServiceName;
    const SERVICE_TABLE_ENTRYW services[] = {{name.data(), ServiceMain}, {nullptr, nullptr}};
    if (!StartServiceCtrlDispatcherW(services)) {
        return std::nullopt;
    }
    return Dispatched().exitStatus;
}

}  // namespace tarnweld::ui
