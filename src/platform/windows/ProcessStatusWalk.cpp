#include "platform/windows/ProcessStatusWalk.h"

#include <string>

#include <windows.h>

#include "platform/windows/Handle.h"
#include "platform/windows/ProcessIds.h"
#include "platform/windows/WideText.h"

namespace tarnweld::windows_platform {

namespace {

using EnumProcessesFunction = BOOL WINAPI(DWORD* ids, DWORD bytes, DWORD* bytesFilled);
using EnumProcessModulesFunction = BOOL WINAPI(HANDLE process, HMODULE* modules, DWORD bytes,
                                               DWORD* bytesNeeded);
using ModuleNameFunction = DWORD WINAPI(HANDLE process, HMODULE module, LPSTR name, DWORD size);

constexpr DWORD kProcessAccess = PROCESS_QUERY_INFORMATION | PROCESS_VM_READ;

// The longest path the system takes: 32,767 UTF-16 units, each at most three bytes of UTF-8.
constexpr std::size_t kLongestName = 3 * 32'767;

// The executable's full path; empty where it cannot be read. A name that fills the buffer may
// have been cut, perhaps without its terminating zero: it is read again into a larger one.
std::string FullName(ModuleNameFunction& fileName, HANDLE process, HMODULE module) {
    std::string name;
    for (std::size_t size = MAX_PATH; size / 2 <= kLongestName; size *= 2) {
        name.resize(size);
        const DWORD length = fileName(process, module, name.data(), static_cast<DWORD>(size));
        if (length + std::size_t{1} < size) {
            name.resize(length);
            return name;
        }
    }
    return {};
}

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
        HMODULE executable = nullptr;
        DWORD needed = 0;
        if (!enumModules(process.get(), &executable, sizeof executable, &needed)) {
            continue;
        }
        const std::string name = Utf8OfCodePageText(FullName(*fileName, process.get(), executable));
        if (name.empty()) {
            continue;
        }
        if (!visitor.OnProcessFound(name, id)) {
            break;
        }
    }
    return true;
}

}  // namespace tarnweld::windows_platform
