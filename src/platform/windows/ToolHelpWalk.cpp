#include "platform/windows/ToolHelpWalk.h"

#include <windows.h>

#include <tlhelp32.h>

#include "platform/windows/Handle.h"
#include "platform/windows/Procedure.h"
#include "platform/windows/WideText.h"

namespace tarnweld::windows_platform {

namespace {

using CreateSnapshot = HANDLE WINAPI(DWORD flags, DWORD processId);
using WalkSnapshot = BOOL WINAPI(HANDLE snapshot, PROCESSENTRY32* entry);

}  // namespace

bool WalkToolHelp(platform::ProcessVisitor& visitor) {
    const HMODULE kernel = GetModuleHandleA("KERNEL32.DLL");
    auto* const createSnapshot = FindFunction<CreateSnapshot>(kernel, "CreateToolhelp32Snapshot");
    auto* const first = FindFunction<WalkSnapshot>(kernel, "Process32First");
    auto* const next = FindFunction<WalkSnapshot>(kernel, "Process32Next");
    if (createSnapshot == nullptr || first == nullptr || next == nullptr) {
        return false;
    }
    const Handle snapshot(createSnapshot(TH32CS_SNAPPROCESS, 0));
    if (!snapshot) {
        return false;
    }
    PROCESSENTRY32 entry{};
    // The record's own size: 304 bytes for a 64-bit program, 296 for a 32-bit one. A 64-bit
    // program that gives the 32-bit size is refused.
    entry.dwSize = sizeof entry;
    // The snapshot always holds this process: a first entry that fails is a failed walk.
    if (!first(snapshot.get(), &entry)) {
        return false;
    }
    do {
        if (!visitor.OnProcessFound(Utf8OfCodePageText(entry.szExeFile), entry.th32ProcessID)) {
            return true;
        }
    } while (next(snapshot.get(), &entry));
    // Only the end of the list ends a walk that read it whole.
    return GetLastError() == ERROR_NO_MORE_FILES;
}

}  // namespace tarnweld::windows_platform
