#pragma once

namespace tarnweld::windows_platform {

// A kernel handle, closed when its owner goes. Both the null handle and INVALID_HANDLE_VALUE
// stand for none, as the calls that make handles report failure with one or the other.
class Handle {
public:
    explicit Handle(void* handle);
    ~Handle();
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;

    explicit operator bool() const;
    void* get() const { return handle; }

private:
    void* handle;  // a HANDLE
};

}  // namespace tarnweld::windows_platform
