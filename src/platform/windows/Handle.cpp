/*
 * Closes an owned kernel handle on destruction, unless operator bool finds that there is none.
 */
#include "platform/windows/Handle.h"

#include <windows.h>

namespace tarnweld::windows_platform {

Handle::Handle(void* value) : handle(value) {}

Handle::~Handle() {
    if (*this) {
        CloseHandle(handle);
    }
}

Handle::operator bool() const {
    return handle != nullptr && handle != INVALID_HANDLE_VALUE;
}

}  // namespace tarnweld::windows_platform
