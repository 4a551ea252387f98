/*
 * Reads a file through a descriptor opened and dropped within one call, into a buffer that stays
 * with the reader. The three public reads differ only in the limit and the end condition they give
 * ReadUpTo. Since they share the buffer, a caller must finish with one reading's text before
 * asking for the next.
 */
#include "platform/linux/SmallFile.h"

#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <limits>

#include "platform/linux/FileDescriptor.h"

namespace tarnweld::linux_platform {

namespace {

constexpr std::size_t kSmallestBuffer = 256;
constexpr std::size_t kNoLimit = std::numeric_limits<std::size_t>::max();

}  // namespace

SmallFileReader::SmallFileReader(std::size_t initialSize) : buffer(initialSize) {}

FileReading SmallFileReader::Read(int directoryFd, const char* path) {
    return ReadUpTo(directoryFd, path, kNoLimit, End::AtEmptyRead);
}

FileReading SmallFileReader::ReadOnePiece(int directoryFd, const char* path) {
    return ReadUpTo(directoryFd, path, kNoLimit, End::AtShortRead);
}

FileReading SmallFileReader::ReadStart(int directoryFd, const char* path, std::size_t limit) {
    return ReadUpTo(directoryFd, path, limit, End::AtEmptyRead);
}

// Reads until the end of the file or the limit, growing the buffer when it is full; a read
// that a signal interrupts is made again.
FileReading SmallFileReader::ReadUpTo(int directoryFd, const char* path, std::size_t limit,
                                      End end) {
    const FileDescriptor file(openat(directoryFd, path, O_RDONLY | O_CLOEXEC));
    if (file.get() < 0) {
        return {{}, errno};
    }
    std::size_t length = 0;
    while (length < limit) {
        if (length == buffer.size()) {
            // From an initial size of 0 the buffer grows to 256, 512 and so on, up to the limit.
            // As length is below the limit here, there is always room afterwards; a read of zero
            // bytes would pass for the end of the file.
            buffer.resize(std::min(std::max(buffer.size() * 2, kSmallestBuffer), limit));
        }
        // An earlier file may have left the buffer larger than this limit.
        const std::size_t room = std::min(buffer.size(), limit) - length;
        const ssize_t count = read(file.get(), buffer.data() + length, room);
        if (count < 0 && errno == EINTR) {
            continue;
        }
        if (count < 0) {
            return {{}, errno};
        }
        if (count == 0) {
            break;
        }
        length += static_cast<std::size_t>(count);
        // With 4096 bytes of room, 300 bytes end the loop at once, but exactly 4096 lead to one
        // more read.
        if (end == End::AtShortRead && static_cast<std::size_t>(count) < room) {
            break;
        }
    }
    return {std::string_view(buffer.data(), length), 0};
}

}  // namespace tarnweld::linux_platform
