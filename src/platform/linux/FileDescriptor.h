#pragma once

#include <unistd.h>

namespace tarnweld::linux_platform {

// An open file descriptor, closed when it goes; -1 stands for none.
class FileDescriptor {
public:
    explicit FileDescriptor(int descriptor) : fd(descriptor) {}
    FileDescriptor(const FileDescriptor&) = delete;
    FileDescriptor& operator=(const FileDescriptor&) = delete;
    ~FileDescriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }

    int get() const { return fd; }

private:
    int fd;
};

}  // namespace tarnweld::linux_platform
