/*
 * Packs each entry met into a compact byte record in an unlinked temporary file, and unpacks it
 * again for a merge. Records gather in a pending buffer that is flushed at 64 KiB, so a writer
 * calls Flush last, before the file is read. Reading goes through a cursor over one stretch of the
 * file: Peek loads a record and shows its origin and hash, then Take or Skip moves past it. Pack
 * and Unpack must handle the same fields in the same order, as the bytes carry no field names.
 */
#include "report/EntrySpool.h"

#include <unistd.h>

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <utility>

#include "report/SpoolRecord.h"

namespace tarnweld::report {
namespace {

constexpr std::size_t kBufferBytes = 1 << 16;
// A buffer for each source the merge reads: ten thousand sources take 40 MiB.
constexpr std::size_t kCursorBytes = 1 << 12;

// An entry is spooled field by field; one that gains a field must be spooled with it.
static_assert(sizeof(Entry) == 200, "spool the fields Entry has gained or lost");

// An entry's texts are short: each after its size in 32 bits.
void PutShortText(std::string& out, std::string_view text) {
    Put<std::uint32_t>(out, static_cast<std::uint32_t>(text.size()));
    out += text;
}

constexpr std::size_t kCacheLine = 64;

// Every entry begins with its fate, its origin and the hash of its fields.
constexpr std::size_t kOriginAt = sizeof(std::uint8_t);
// Peek copies the origin and the hash straight from these offsets, so Pack must keep the three in
// front and in this order; a record shorter than this is refused.
constexpr std::size_t kHeadBytes = kOriginAt + sizeof(EntryOrigin) + sizeof(std::uint64_t);

// What an entry holds beyond the fields every entry has: most hold none of it, and what is
// left out costs neither the reading process's writes nor the merging process's reads.
enum Holds : std::uint8_t {
    kHoldsMonitor = 1,  // else none: a monitor that wrote none
    kHoldsOwnBoot = 2,  // else the boot of its origin
    kHoldsProcessStart = 4,
    kHoldsUid = 8,
    kHoldsSession = 16,
    kHoldsWatch = 32,  // the watched names, the interval and the version
};

// A bit is set only where leaving the field out would lose something: a boot equal to the origin's
// is restored from the origin. The three watch fields share one bit, so an interval of 5 with no
// names and no version still spools all three.
std::uint8_t HoldsOf(const Entry& entry, const Id128& originBoot) {
    return static_cast<std::uint8_t>(
        (entry.monitor == Id128{} ? 0 : kHoldsMonitor) |
        (entry.boot == originBoot ? 0 : kHoldsOwnBoot) |
        (entry.processStart ? kHoldsProcessStart : 0) | (entry.uid ? kHoldsUid : 0) |
        (entry.session ? kHoldsSession : 0) |
        (entry.watched.empty() && entry.intervalMs == 0 && entry.version.empty() ? 0
                                                                                 : kHoldsWatch));
}

class Unpacker {
public:
    explicit Unpacker(std::string_view bytes) : data(bytes) {}

    template <typename Value>
    void Get(Value& value) {
        // The position never passes the end, so the subtraction cannot wrap. A failed read leaves
        // value as it was and marks the whole record bad.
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
    // A value that is there where the entry holds it, else none.
    template <typename Value>
    void GetIf(bool held, std::optional<Value>& value) {
        Value got{};
        if (held) {
            Get(got);
        }
        value = held ? std::optional(got) : std::nullopt;
    }
    bool Ok() const { return good; }
    bool Good() const { return good && at == data.size(); }

private:
    std::string_view data;
    std::size_t at = 0;
    bool good = true;
};

void Pack(const EntryMet& met, std::string& out) {
    Put(out, static_cast<std::uint8_t>(met.fate));
    Put(out, met.origin);
    Put(out, met.fieldsHash);
    if (met.fate != EntryFate::Used) {
        PutShortText(out, met.distrust);
        return;
    }
    const Entry& entry = *met.entry;
    const std::uint8_t holds = HoldsOf(entry, met.origin.bootId);
    Put(out, static_cast<std::uint8_t>(entry.kind));
    Put(out, holds);
    Put(out, entry.computer);
    Put(out, entry.time);
    Put(out, entry.program);
    Put(out, entry.pid);
    Put(out, entry.runSeconds);
    Put(out, entry.user);
    if ((holds & kHoldsMonitor) != 0) {
        Put(out, entry.monitor);
    }
    if ((holds & kHoldsOwnBoot) != 0) {
        Put(out, entry.boot);
    }
    if ((holds & kHoldsProcessStart) != 0) {
        Put(out, *entry.processStart);
    }
    if ((holds & kHoldsUid) != 0) {
        Put(out, *entry.uid);
    }
    if ((holds & kHoldsSession) != 0) {
        Put(out, *entry.session);
    }
    if ((holds & kHoldsWatch) != 0) {
        Put<std::uint32_t>(out, static_cast<std::uint32_t>(entry.watched.size()));
        for (const NameId name : entry.watched) {
            Put(out, name);
        }
        Put(out, entry.intervalMs);
        PutShortText(out, entry.version);
    }
}

bool Unpack(std::string_view bytes, SpooledEntry& spooled) {
    Unpacker in(bytes);
    std::uint8_t fate = 0;
    in.Get(fate);
    spooled.fate = static_cast<EntryFate>(fate);
    in.Get(spooled.origin);
    in.Get(spooled.fieldsHash);
    spooled.distrust.clear();
    if (spooled.fate != EntryFate::Used) {
        in.GetText(spooled.distrust);
        return in.Good() && fate <= static_cast<std::uint8_t>(EntryFate::Untrusted);
    }
    Entry& entry = spooled.entry;
    std::uint8_t kind = 0;
    std::uint8_t holds = 0;
    in.Get(kind);
    entry.kind = static_cast<EntryKind>(kind);
    in.Get(holds);
    in.Get(entry.computer);
    in.Get(entry.time);
    in.Get(entry.program);
    in.Get(entry.pid);
    in.Get(entry.runSeconds);
    in.Get(entry.user);
    // What the record leaves out is reset, as spooled may still hold an earlier entry.
    entry.monitor = Id128{};
    if ((holds & kHoldsMonitor) != 0) {
        in.Get(entry.monitor);
    }
    entry.boot = spooled.origin.bootId;
    if ((holds & kHoldsOwnBoot) != 0) {
        in.Get(entry.boot);
    }
    in.GetIf((holds & kHoldsProcessStart) != 0, entry.processStart);
    in.GetIf((holds & kHoldsUid) != 0, entry.uid);
    in.GetIf((holds & kHoldsSession) != 0, entry.session);
    entry.watched.clear();
    entry.intervalMs = 0;
    entry.version.clear();
    if ((holds & kHoldsWatch) != 0) {
        std::uint32_t watched = 0;
        in.Get(watched);
        // A damaged count could claim four billion names; the loop stops at the first one that is
        // not there.
        for (std::uint32_t i = 0; i < watched && in.Ok(); ++i) {
            NameId name = 0;
            in.Get(name);
            entry.watched.push_back(name);
        }
        in.Get(entry.intervalMs);
        in.GetText(entry.version);
    }
    entry.origin = spooled.origin;
    return in.Good() && kind <= static_cast<std::uint8_t>(EntryKind::End);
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
    // The open descriptor keeps the file alive without a name, so its space is freed once the last
    // descriptor is closed, even if the process is killed.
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
    // The size is known only after packing, so four bytes are held open and filled in afterwards.
    // Their place is kept as an index because pending may move as it grows. With 100 bytes pending
    // and 60 packed, pending reaches 164 and the size is 164 - 100 - 4 = 60.
    const std::size_t at = pending.size();
    pending.append(sizeof(std::uint32_t), '\0');
    Pack(met, pending);
    const auto size = static_cast<std::uint32_t>(pending.size() - at - sizeof(std::uint32_t));
    std::memcpy(pending.data() + at, &size, sizeof size);
    return pending.size() < kBufferBytes || Flush();
}

// pwrite takes its own offset, so the file position, which forked processes share, does not
// matter. A short write goes on from where it stopped. On failure written and pending stay as they
// were.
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
        // Zero means the file ends before size bytes; bytes still pending in a writer are not seen
        // here.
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

// Keeps a pointer to the spool, which must stay in place while the stretch is read; offset must
// not lie past the end.
SpoolStretch::SpoolStretch(const EntrySpool& source, off_t offset, off_t stretchEnd)
    : spool(&source), next(offset), end(stretchEnd) {}

bool SpoolStretch::Fill(std::size_t needed) {
    if (failed) {
        return false;
    }
    if (buffer.size() - at >= needed) {
        return true;
    }
    // Dropping the consumed bytes moves the rest, so a pointer from Here() does not outlive a Fill
    // that reads.
    buffer.erase(0, at);
    at = 0;
    const auto left = static_cast<std::size_t>(end - next);
    // With 1000 bytes kept, 6000 needed and plenty left, this reads max(5000, 4096) = 5000; a need
    // of 4 on an empty buffer reads 4096. It stops at the stretch's end.
    const std::size_t more = std::min(left, std::max(needed - buffer.size(), kCursorBytes));
    if (buffer.size() + more < needed) {
        // Nothing left and nothing buffered is the regular end; a remainder too short for the need
        // is a failure.
        failed = left > 0 || !buffer.empty();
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

bool SpoolCursor::Peek(EntryOrigin& origin, std::uint64_t& fieldsHash) {
    if (damaged || !stretch.Fill(sizeof size)) {
        return false;
    }
    std::memcpy(&size, stretch.Here(), sizeof size);
    // A damaged size is caught here: Fill refuses one that runs past the stretch before it grows
    // the buffer.
    if (!stretch.Fill(sizeof size + size) || size < kHeadBytes) {
        damaged = true;
        return false;
    }
    const char* const head = stretch.Here() + sizeof size;
    std::memcpy(&origin, head + kOriginAt, sizeof origin);
    std::memcpy(&fieldsHash, head + kOriginAt + sizeof origin, sizeof fieldsHash);
    return true;
}

bool SpoolCursor::Take(SpooledEntry& entry) {
    // Needs a Peek that returned true, which set size and buffered the whole record. A record that
    // does not unpack is still passed, but damaged ends the cursor: the next Peek returns false.
    const bool read = Unpack(std::string_view(stretch.Here() + sizeof size, size), entry);
    damaged = damaged || !read;
    Skip();
    return read;
}

void SpoolCursor::Skip() {
    stretch.Skip(sizeof size + size);
}

void SpoolCursor::Prefetch() const {
    const char* const entry = stretch.Here();
    // A record of 150 bytes and its size make 154, so lines at 0, 64 and 128 are asked for.
    for (std::size_t line = 0; line < sizeof size + size; line += kCacheLine) {
        __builtin_prefetch(entry + line);
    }
}

}  // namespace tarnweld::report
