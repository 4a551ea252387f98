/*
 * Loads a module and keeps one owner for it: a move empties its source, and both the destructor
 * and move assignment release through Free.
 */
#include "platform/windows/Library.h"

#include <utility>

#include <windows.h>

namespace tarnweld::windows_platform {

Library::Library(const char* name) : module(LoadLibraryA(name)) {}

Library::~Library() {
    Free();
}

Library::Library(Library&& other) noexcept : module(std::exchange(other.module, nullptr)) {}

Library& Library::operator=(Library&& other) noexcept {
    if (this != &other) {
        Free();
        module = std::exchange(other.module, nullptr);
    }
    return *this;
}

int Library::Free() {
    if (module == nullptr) {
        return 1;
    }
    // Cleared before the call, so a later Free or the destructor can't release it twice.
    return FreeLibrary(static_cast<HMODULE>(std::exchange(module, nullptr)));
}

}  // namespace tarnweld::windows_platform
