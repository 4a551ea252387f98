#pragma once

namespace tarnweld::windows_platform {

using Procedure = void (*)();

// GetProcAddress: the named function of a loaded module (an HMODULE), or null.
Procedure FindProcedure(void* module, const char* name);

// The same as a pointer of the function type the caller names. The way through a plain function
// pointer is the one the compiler accepts between unrelated function types.
template <typename Function>
Function* FindFunction(void* module, const char* name) {
    return reinterpret_cast<Function*>(FindProcedure(module, name));
}

}  // namespace tarnweld::windows_platform
