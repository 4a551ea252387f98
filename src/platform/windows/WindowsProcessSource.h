#pragma once

#include <string>
#include <string_view>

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

protected:
    // Unicode's simple case folding, as on every other system, so that a list of names matches
    // the same processes wherever it is given. Windows' own ordinal comparison differs for a few
    // letters (ß and ẞ, ſ and S, the Kelvin sign and K, ς and Σ): these match here.
    void CaselessKeyBeyondAscii(std::string_view name, std::string& key) const override;

private:
    bool useProcessStatusApi;
    ProcessStatusWalk processStatus;
};

}  // namespace tarnweld::windows_platform
