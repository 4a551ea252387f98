/*
 * Looks up a module's function by name, giving null for a null module without asking the system.
 */
#include "platform/windows/Procedure.h"

#include <windows.h>

namespace tarnweld::windows_platform {

Procedure FindProcedure(void* module, const char* name) {
    if (module == nullptr) {
        return nullptr;
    }
    return reinterpret_cast<Procedure>(GetProcAddress(static_cast<HMODULE>(module), name));
}

}  // namespace tarnweld::windows_platform
