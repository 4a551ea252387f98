#include "report/JournalFileCheck.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <string_view>

#include <systemd/sd-journal.h>

namespace tarnweld::report {
namespace {

// The header of a journal file, as the journal's file format lays it out (all little-endian).
constexpr std::string_view kSignature = "LPKSHHRH";
constexpr std::size_t kHeaderSizeOffset = 88;
constexpr std::size_t kArenaSizeOffset = 96;
constexpr std::size_t kEntryCountOffset = 152;
constexpr std::size_t kHeaderBytes = 160;

std::uint64_t Little64(const std::array<unsigned char, kHeaderBytes>& header, std::size_t at) {
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < 8; ++i) {
        value |= std::uint64_t{header[at + i]} << (8 * i);
    }
    return value;
}

bool IsJournalFile(const std::filesystem::path& path) {
    const std::string name = path.filename().string();
    return name.ends_with(".journal") || name.ends_with(".journal~");
}

class Descriptor {
public:
    explicit Descriptor(int opened) : fd(opened) {}
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    ~Descriptor() {
        if (fd >= 0) {
            close(fd);
        }
    }
    int Get() const { return fd; }

private:
    int fd;
};

struct Header {
    std::uint64_t fileBytes = 0;
    std::uint64_t statedBytes = 0;
    std::uint64_t entries = 0;
};

std::optional<JournalFileFault> ReadHeader(const std::string& path, Header& header) {
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        return JournalFileFault{std::strerror(errno), false};
    }
    std::array<unsigned char, kHeaderBytes> bytes{};
    if (!S_ISREG(status.st_mode) ||
        pread(file.Get(), bytes.data(), bytes.size(), 0) != static_cast<ssize_t>(bytes.size()) ||
        !std::equal(kSignature.begin(), kSignature.end(), bytes.begin())) {
        return JournalFileFault{"not a journal file", false};
    }
    header.fileBytes = static_cast<std::uint64_t>(status.st_size);
    header.statedBytes = Little64(bytes, kHeaderSizeOffset) + Little64(bytes, kArenaSizeOffset);
    header.entries = Little64(bytes, kEntryCountOffset);
    return std::nullopt;
}

}  // namespace

std::optional<std::vector<std::string>> JournalFilesIn(const std::string& directory,
                                                       std::string& error) {
    namespace fs = std::filesystem;
    std::vector<std::string> files;
    std::error_code failure;
    for (fs::directory_iterator it(directory, failure), end; !failure && it != end;
         it.increment(failure)) {
        if (it->is_directory(failure)) {
            std::error_code inner;
            for (fs::directory_iterator sub(it->path(), inner); !inner && sub != end;
                 sub.increment(inner)) {
                if (IsJournalFile(sub->path())) {
                    files.push_back(sub->path().string());
                }
            }
        } else if (IsJournalFile(it->path())) {
            files.push_back(it->path().string());
        }
    }
    if (failure) {
        error = failure.message();
        return std::nullopt;
    }
    std::sort(files.begin(), files.end());
    return files;
}

std::optional<JournalFileFault> CheckJournalFile(const std::string& path) {
    Header header;
    if (auto fault = ReadHeader(path, header)) {
        return fault;
    }
    if (header.fileBytes < header.statedBytes) {
        return JournalFileFault{"cut short: " + std::to_string(header.fileBytes) + " of " +
                                    std::to_string(header.statedBytes) + " bytes",
                                true};
    }
    sd_journal* journal = nullptr;
    const char* paths[] = {path.c_str(), nullptr};
    if (const int result = sd_journal_open_files(&journal, paths, 0); result < 0) {
        return JournalFileFault{std::strerror(-result), false};
    }
    std::uint64_t read = 0;
    int next = 0;
    while ((next = sd_journal_next(journal)) > 0) {
        ++read;
    }
    sd_journal_close(journal);
    // A file still being written may have grown since its header was read, never shrunk.
    if (next < 0 || read < header.entries) {
        std::string reason = "damaged: " + std::to_string(read) + " of " +
                             std::to_string(header.entries) + " entries could be read";
        if (next < 0) {
            reason += std::string(" (") + std::strerror(-next) + ")";
        }
        return JournalFileFault{reason, true};
    }
    return std::nullopt;
}

}  // namespace tarnweld::report
