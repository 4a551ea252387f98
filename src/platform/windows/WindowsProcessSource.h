#pragma once

#include "platform/ProcessSource.h"
#include "platform/windows/ProcessStatusWalk.h"

namespace tarnweld::windows_platform {

// The running processes through the interface the system's version calls for: the tool-help
// snapshot, or on NT 4.0 and earlier NT the process-status library.
class WindowsProcessSource : public platform::ProcessSource {
public:
    // The version test, once: GetVersionExA.
    WindowsProcessSource();

    bool UseProcessStatusApi() const override { return useProcessStatusApi; }
    bool LoadProcessLibraries() override;
    void ReleaseProcessLibraries() override;
    bool EnumerateProcesses(platform::ProcessVisitor& visitor) override;

private:
    bool useProcessStatusApi;
    ProcessStatusWalk processStatus;
};

}  // namespace tarnweld::windows_platform
