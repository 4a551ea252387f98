/*
 * Replaces a file's text by writing a temporary file in the same folder and renaming it over the
 * target, so a reader finds the old text or the new, and a failure leaves the old.
 */
#include "report/ReplacedFile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <vector>

namespace tarnweld::report {
namespace {

bool WriteWhole(int fd, const std::string& text) {
    std::size_t written = 0;
    while (written < text.size()) {
        const ssize_t result = write(fd, text.data() + written, text.size() - written);
        if (result <= 0) {
            return false;
        }
        written += static_cast<std::size_t>(result);
    }
    return true;
}

// The mask can be read only by setting it, so it is put back at once. A mask of 022 gives 0644.
mode_t NewFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

}  // namespace

bool WriteReplacing(const std::string& path, const std::string& text) {
    const std::filesystem::path target(path);
    if (target.filename().empty()) {
        return false;
    }
    std::string pattern =
        (target.parent_path() / ("." + target.filename().string() + ".XXXXXX")).string();
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    // mkostemp makes the file readable by its owner alone, so the usual mode is set before the
    // rename.
    const bool written = WriteWhole(fd, text) && fchmod(fd, NewFileMode()) == 0;
    const bool closed = close(fd) == 0;
    if (!written || !closed || std::rename(name.data(), path.c_str()) != 0) {
        unlink(name.data());
        return false;
    }
    return true;
}

}  // namespace tarnweld::report
