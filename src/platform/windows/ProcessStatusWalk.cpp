#include "platform/windows/ProcessStatusWalk.h"

#include <windows.h>

#include "platform/windows/Handle.h"
#include "platform/windows/ProcessIds.h"

namespace tarnweld::windows_platform {

namespace {

using EnumProcessesFunction = BOOL WINAPI(DWORD* ids, DWORD bytes, DWORD* bytesFilled);
using EnumProcessModulesFunction = BOOL WINAPI(HANDLE process, HMODULE* modules, DWORD bytes,
                                               DWORD* bytesNeeded);
using ModuleNameFunction = DWORD WINAPI(HANDLE process, HMODULE module, LPSTR name, DWORD size);

constexpr DWORD kProcessAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;
constexpr std::size_t kModuleHandles = 1024;

}  // namespace

bool ProcessStatusWalk::Load() {
    processStatus = Library("PSAPI.DLL");
    tasks = Library("VDMDBG.DLL");
    return processStatus && tasks;
}

void ProcessStatusWalk::Release() {
    tasks.Free();
    processStatus.Free();
}

bool ProcessStatusWalk::Walk(platform::ProcessVisitor& visitor) const {
    if (!processStatus || !tasks) {
        return false;
    }
    // All five must be there, although the walk calls only three of them.
    const bool tasksComplete = tasks.Find<void()>("VDMEnumTaskWOWEx") != nullptr;
    auto* const enumProcesses = processStatus.Find<EnumProcessesFunction>("EnumProcesses");
    auto* const fileName = processStatus.Find<ModuleNameFunction>("GetModuleFileNameExA");
    auto* const baseName = processStatus.Find<ModuleNameFunction>("GetModuleBaseNameA");
    auto* const enumModules = processStatus.Find<EnumProcessModulesFunction>("EnumProcessModules");
    if (!tasksComplete || enumProcesses == nullptr || fileName == nullptr || baseName == nullptr ||
        enumModules == nullptr) {
        return false;
    }
    const auto ids = AllProcessIds(
        [enumProcesses](unsigned long* buffer, unsigned long bytes, unsigned long& filled) {
            return enumProcesses(buffer, bytes, &filled) != 0;
        });
    if (!ids) {
        return false;
    }
    for (const DWORD id : *ids) {
        const Handle process(OpenProcess(kProcessAccess, FALSE, id));
        if (!process) {
            continue;
        }
        // The first module is the executable's.
        HMODULE modules[kModuleHandles] = {};
        DWORD needed = 0;
        if (!enumModules(process.get(), modules, sizeof modules, &needed)) {
            continue;
        }
        char name[MAX_PATH] = {};
        const DWORD length = fileName(process.get(), modules[0], name, MAX_PATH);
        if (length == 0) {
            continue;
        }
        if (!visitor.OnProcessFound({name, length}, id)) {
            break;
        }
    }
    return true;
}

}  // namespace tarnweld::windows_platform
