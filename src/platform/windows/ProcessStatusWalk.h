#pragma once

#include "platform/ProcessSource.h"
#include "platform/windows/Library.h"

namespace tarnweld::windows_platform {

// The old-NT path: the process-status library with the 16-bit task library beside it, loaded
// for one walk and released after it. Each process is named by the full path of its executable.
class ProcessStatusWalk {
public:
    // PSAPI.DLL, then VDMDBG.DLL; true only when both loaded.
    bool Load();
    // The task library first, then the process-status library, each only if it was loaded.
    void Release();
    // False when a library or one of the five functions is missing or the ids cannot be read.
    // Every id the system reports is examined; a process that cannot be opened or read, or
    // whose name comes back empty, yields no entry, and its handle is closed all the same.
    bool Walk(platform::ProcessVisitor& visitor) const;

private:
    Library processStatus;
    Library tasks;
};

}  // namespace tarnweld::windows_platform
