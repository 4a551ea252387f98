#pragma once

#include <unistd.h>

namespace tarnweld::linux_platform {

// An open file descriptor, closed when it goes; -1 stands for none.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() { Close(); }

    int get() const { return fd; }
    // Closes it before its time, as a parent does with a child's end of a pipe.
    void Close() {
        if (fd >= 0) {
            ::close(fd);
            fd = -1;
        }
    }

private:
    int fd;
};

}  // namespace tarnweld::linux_platform
