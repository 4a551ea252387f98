#include "report/EntrySpool.h"

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

namespace tarnweld::report {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
// A buffer for each source the merge reads: ten thousand sources take 40 MiB.
constexpr std::size_t kCursorBytes = 1 << 12;

// An entry is spooled field by field; one that gains a field must be spooled with it.
static_assert(sizeof(Entry) == 200, "spool the fields Entry has gained or lost");

template <typename Value>
void Put(std::string& out, const Value& value) {
    out.append(reinterpret_cast<const char*>(&value), sizeof value);
}

void PutText(std::string& out, std::string_view text) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

template <typename Value>
void PutOptional(std::string& out, const std::optional<Value>& value) {
    Put<std::uint8_t>(out, value ? 1 : 0);
    Put(out, value.value_or(Value{}));
}

class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : data(bytes) {}

    template <typename Value>
    void Get(Value& value) {
        if (data.size() - at < sizeof value) {
            good = false;
            return;
        }
        std::memcpy(&value, data.data() + at, sizeof value);
        at += sizeof value;
    }
    void GetText(std::string& text) {
        std::uint32_t size = 0;
        Get(size);
        if (!good || data.size() - at < size) {
            good = false;
            return;
        }
        text.assign(data.substr(at, size));
        at += size;
    }
    template <typename Value>
    void GetOptional(std::optional<Value>& value) {
        std::uint8_t given = 0;
        Value held{};
        Get(given);
        Get(held);
        value = given != 0 ? std::optional(held) : std::nullopt;
    }
    bool Ok() const { return good; }
    bool Good() const { return good && at == data.size(); }

private:
    std::string_view data;
    std::size_t at = 0;
    bool good = true;
};

void Pack(const EntryMet& met, std::string& out) {
    Put(out, met.fate);
    Put(out, met.origin);
    Put(out, met.fieldsHash);
    PutText(out, met.distrust);
    if (met.fate != EntryFate::Used) {
        return;
    }
    const Entry& entry = *met.entry;
    Put(out, entry.kind);
    Put(out, entry.computer);
    Put(out, entry.monitor);
    Put(out, entry.boot);
    Put(out, entry.time);
    Put(out, entry.program);
    Put(out, entry.pid);
    PutOptional(out, entry.processStart);
    Put(out, entry.runSeconds);
    Put(out, entry.user);
    PutOptional(out, entry.uid);
    PutOptional(out, entry.session);
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(entry.watched.size()));
    for (const NameId name : entry.watched) {
        Put(out, name);
    }
    Put(out, entry.intervalMs);
    PutText(out, entry.version);
}

bool Unpack(std::string_view bytes, SpooledEntry& spooled) {
    Unpacker in(bytes);
    in.Get(spooled.fate);
    in.Get(spooled.origin);
    in.Get(spooled.fieldsHash);
    in.GetText(spooled.distrust);
    if (spooled.fate != EntryFate::Used) {
        return in.Good();
    }
    Entry& entry = spooled.entry;
    in.Get(entry.kind);
    in.Get(entry.computer);
    in.Get(entry.monitor);
    in.Get(entry.boot);
    in.Get(entry.time);
    in.Get(entry.program);
    in.Get(entry.pid);
    in.GetOptional(entry.processStart);
    in.Get(entry.runSeconds);
    in.Get(entry.user);
    in.GetOptional(entry.uid);
    in.GetOptional(entry.session);
    std::uint32_t watched = 0;
    in.Get(watched);
    entry.watched.clear();
    for (std::uint32_t i = 0; i < watched && in.Ok(); ++i) {
        NameId name = 0;
        in.Get(name);
        entry.watched.push_back(name);
    }
    in.Get(entry.intervalMs);
    in.GetText(entry.version);
    entry.origin = spooled.origin;
    return in.Good();
}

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

// Each entry after its size, packed in place.
bool EntrySpool::AppendEntry(const EntryMet& met) {
    const std::size_t at = pending.size();
    pending.append(sizeof(std::uint32_t), '\0');
    Pack(met, pending);
    const auto size = static_cast<std::uint32_t>(pending.size() - at - sizeof(std::uint32_t));
    std::memcpy(pending.data() + at, &size, sizeof size);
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

SpoolCursor::SpoolCursor(const EntrySpool& source, off_t offset, off_t stretchEnd)
    : spool(&source), next(offset), end(stretchEnd) {}

// Makes the buffer hold at least needed bytes from at, reading on where it ends.
bool SpoolCursor::Fill(std::size_t needed) {
    if (buffer.size() - at >= needed) {
        return true;
    }
    buffer.erase(0, at);
    at = 0;
    const auto left = static_cast<std::size_t>(end - next);
    const std::size_t more = std::min(left, std::max(needed - buffer.size(), kCursorBytes));
    if (buffer.size() + more < needed) {
        failed = failed || left > 0 || !buffer.empty();
        return false;
    }
    const std::size_t had = buffer.size();
    buffer.resize(had + more);
    if (!spool->ReadAt(next, buffer.data() + had, more)) {
        failed = true;
        return false;
    }
    next += static_cast<off_t>(more);
    return true;
}

bool SpoolCursor::Next(SpooledEntry& entry) {
    std::uint32_t size = 0;
    if (failed || !Fill(sizeof size)) {
        return false;
    }
    std::memcpy(&size, buffer.data() + at, sizeof size);
    at += sizeof size;
    if (!Fill(size) || !Unpack(std::string_view(buffer).substr(at, size), entry)) {
        failed = true;
        return false;
    }
    at += size;
    return true;
}

}  // namespace tarnweld::report
