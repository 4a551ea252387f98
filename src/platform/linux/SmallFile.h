#pragma once

#include <cstddef>
#include <string_view>
#include <vector>

namespace tarnweld::linux_platform {

// What a read of a small file gave: its text, or the error of the call that failed.
struct FileReading {
    std::string_view text;  // valid until the reader reads again
    int error = 0;          // an errno value; 0 when the file was read

    bool Failed() const { return error != 0; }
};

// Reads the small files of the proc and sys file systems into a buffer it keeps, so that a walk
// over many files allocates only when one is larger than every file before it. Paths are
// relative to a directory descriptor (AT_FDCWD for the working directory) or absolute.
class SmallFileReader {
public:
    // The buffer grows from this size when a file needs more.
    explicit SmallFileReader(std::size_t initialSize = 4096);

    // The whole file.
    FileReading Read(int directoryFd, const char* path);
    // The whole of a file that the kernel hands out in one piece, such as a process's stat: a
    // read shorter than asked for ends it, which saves the read that would find the end.
    FileReading ReadOnePiece(int directoryFd, const char* path);
    // At most limit bytes from its start.
    FileReading ReadStart(int directoryFd, const char* path, std::size_t limit);

private:
    enum class End { AtEmptyRead, AtShortRead };

    FileReading ReadUpTo(int directoryFd, const char* path, std::size_t limit, End end);

    std::vector<char> buffer;
};

}  // namespace tarnweld::linux_platform
