/*
 * Walks /proc with plain system calls and totals the processes and stat bytes it could read,
 * giving benchmarks a baseline and a process count.
 */
#pragma once

#include <dirent.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstddef>
#include <cstdio>

namespace tarnweld::bench {

struct FloorWalkResult {
    std::size_t processes = 0;
    std::size_t bytes = 0;
};

// The least a walk of the processes can do: list /proc and read each PID/stat once.
inline FloorWalkResult FloorWalk() {
    FloorWalkResult result;
    DIR* const directory = opendir("/proc");
    if (!directory) {
        return result;
    }
    // Owned by the directory stream, so closedir releases it and it needs no close of its own.
    const int rootFd = dirfd(directory);
    char path[300];
    char stat[1024];
    while (const dirent* const entry = readdir(directory)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9') {
            continue;
        }
        std::snprintf(path, sizeof path, "%s/stat", entry->d_name);
        const int fd = openat(rootFd, path, O_RDONLY | O_CLOEXEC);
        // A process can exit after readdir lists it; it is then left out of the count and the walk
        // goes on.
        if (fd < 0) {
            continue;
        }
        const ssize_t count = read(fd, stat, sizeof stat);
        close(fd);
        if (count > 0) {
            ++result.processes;
            result.bytes += static_cast<std::size_t>(count);
        }
    }
    closedir(directory);
    return result;
}

}  // namespace tarnweld::bench
