#include "report/EntrySpool.h"

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <type_traits>

namespace tarnweld::report {
namespace {

static_assert(std::is_trivially_copyable_v<JournalEntry>, "entries are spooled as their bytes");

constexpr std::size_t kBufferBytes = 1 << 16;
constexpr std::size_t kCursorEntries = 64;

}  // namespace

std::optional<EntrySpool> EntrySpool::Create(std::string& error) {
    const char* const folder = std::getenv("TMPDIR");
    std::string path = folder && *folder ? folder : "/tmp";
    path += "/tarnweld-report-XXXXXX";
    const int opened = mkstemp(path.data());
    if (opened < 0) {
        error = "cannot make a temporary file in " + path.substr(0, path.rfind('/')) + ": " +
                std::strerror(errno);
        return std::nullopt;
    }
    unlink(path.c_str());
    return EntrySpool(opened);
}

EntrySpool::EntrySpool(EntrySpool&& other) noexcept
    : descriptor(other.descriptor), written(other.written), pending(std::move(other.pending)) {
    other.descriptor = -1;
}

EntrySpool::~EntrySpool() {
    if (descriptor >= 0) {
        close(descriptor);
    }
}

bool EntrySpool::Append(const void* data, std::size_t size) {
    pending.append(static_cast<const char*>(data), size);
    return pending.size() < kBufferBytes || Flush();
}

bool EntrySpool::Flush() {
    std::size_t done = 0;
    while (done < pending.size()) {
        const ssize_t put = pwrite(descriptor, pending.data() + done, pending.size() - done,
                                   written + static_cast<off_t>(done));
        if (put < 0 && errno == EINTR) {
            continue;
        }
        if (put <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(put);
    }
    written += static_cast<off_t>(done);
    pending.clear();
    return true;
}

bool EntrySpool::ReadAt(off_t offset, void* data, std::size_t size) const {
    auto* const into = static_cast<char*>(data);
    std::size_t done = 0;
    while (done < size) {
        const ssize_t got =
            pread(descriptor, into + done, size - done, offset + static_cast<off_t>(done));
        if (got < 0 && errno == EINTR) {
            continue;
        }
        if (got <= 0) {
            return false;
        }
        done += static_cast<std::size_t>(got);
    }
    return true;
}

std::optional<off_t> EntrySpool::Size() const {
    struct stat status {};
    if (fstat(descriptor, &status) != 0) {
        return std::nullopt;
    }
    return status.st_size;
}

SpoolCursor::SpoolCursor(const EntrySpool& source, off_t offset, std::uint64_t entries)
    : spool(&source), next(offset), left(entries) {}

bool SpoolCursor::Next(JournalEntry& entry) {
    if (at == buffer.size()) {
        if (left == 0 || failed) {
            return false;
        }
        const auto count = static_cast<std::size_t>(std::min<std::uint64_t>(left, kCursorEntries));
        buffer.resize(count);
        if (!spool->ReadAt(next, buffer.data(), count * sizeof(JournalEntry))) {
            failed = true;
            return false;
        }
        next += static_cast<off_t>(count * sizeof(JournalEntry));
        left -= count;
        at = 0;
    }
    entry = buffer[at++];
    return true;
}

}  // namespace tarnweld::report
