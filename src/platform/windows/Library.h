#pragma once

#include "platform/windows/Procedure.h"

namespace tarnweld::windows_platform {

// A library loaded at run time, freed when its owner goes or on request.
class Library {
public:
    Library() = default;
    // Loads it with LoadLibraryA; check with operator bool.
    explicit Library(const char* name);
    ~Library();
    Library(Library&& other) noexcept;
    Library& operator=(Library&& other) noexcept;
    Library(const Library&) = delete;
    Library& operator=(const Library&) = delete;

    explicit operator bool() const { return module != nullptr; }

    // The named function as a pointer of the given function type, or null.
    template <typename Function>
    Function* Find(const char* name) const {
        return FindFunction<Function>(module, name);
    }

    // FreeLibrary's result, nonzero on success; nothing to free counts as success.
    int Free();

private:
    void* module = nullptr;  // an HMODULE
};

}  // namespace tarnweld::windows_platform
