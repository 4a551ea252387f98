/*
 * Reads a systemd journal file in place, from a mapping that Open makes or from bytes the caller
 * keeps. ReadHeader runs first and sets the bounds that later reads depend on. EntriesWith then
 * goes from a field's object through the list of its values to the offsets of their entries, and
 * Entry and Item decode one such offset. ObjectAt checks an offset against those bounds;
 * EntriesOfData and Item read directly and so take only offsets that have already passed it.
 */
#include "report/JournalFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "report/JournalFormat.h"

namespace tarnweld::report {
namespace {

using namespace format;

// The header's fields up to the last that this reader uses.
constexpr std::uint64_t kHeaderRead = 168;
constexpr std::uint64_t kObjectHeader = kObjectHeaderBytes;
// More than any value looked for in a field's list is.
constexpr std::size_t kLongestEvent = 64;

// Where the fields of the objects this reader follows lie.
constexpr std::uint64_t kNextHashAt = 24;  // field and data objects
constexpr std::uint64_t kFieldHeadDataAt = 32;
constexpr std::uint64_t kFieldPayloadAt = 40;
constexpr std::uint64_t kNextFieldAt = 32;  // data objects
// Of a value's entries the first has its offset here; the others are in the arrays, and the count
// at 56 covers both.
constexpr std::uint64_t kDataEntryAt = 40;
constexpr std::uint64_t kDataArrayAt = 48;
constexpr std::uint64_t kDataEntriesAt = 56;
constexpr std::uint64_t kDataPayloadAt = 64;
constexpr std::uint64_t kCompactDataPayloadAt = 72;
constexpr std::uint64_t kNextArrayAt = 16;  // entry arrays
constexpr std::uint64_t kArrayItemsAt = 24;
constexpr std::uint64_t kSeqnumAt = 16;  // entries
constexpr std::uint64_t kRealtimeAt = 24;
constexpr std::uint64_t kMonotonicAt = 32;
constexpr std::uint64_t kBootAt = 40;
constexpr std::uint64_t kXorHashAt = 56;

std::uint64_t Le64(const unsigned char* at) {
    return Little(at, 8);
}

}  // namespace

JournalFile::JournalFile(const unsigned char* mapped, std::size_t mappedSize, bool owned)
    : bytes(mapped), size(mappedSize), ownsMapping(owned) {}

JournalFile::JournalFile(JournalFile&& other) noexcept
    : bytes(other.bytes),
      size(other.size),
      ownsMapping(other.ownsMapping),
      limit(other.limit),
      headerSize(other.headerSize),
      tailObject(other.tailObject),
      tailSeqnum(other.tailSeqnum),
      fieldTable(other.fieldTable),
      fieldTableSize(other.fieldTableSize),
      compact(other.compact),
      seqnumId(other.seqnumId),
      headerFault(std::move(other.headerFault)) {
    // Both objects now point at the same bytes, and only one may unmap them.
    other.ownsMapping = false;
}

JournalFile::~JournalFile() {
    if (ownsMapping) {
        munmap(const_cast<unsigned char*>(bytes), size);
    }
}

std::optional<JournalFile> JournalFile::Open(const std::string& path, std::string& error) {
    const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    struct stat status {};
    if (fd < 0 || fstat(fd, &status) != 0) {
        // Taken before close, which may set errno anew.
        error = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return std::nullopt;
    }
    // An empty file is turned away here because mmap refuses a length of 0.
    if (!S_ISREG(status.st_mode) || status.st_size == 0) {
        close(fd);
        error = "not a journal file";
        return std::nullopt;
    }
    const auto length = static_cast<std::size_t>(status.st_size);
    void* const mapped = mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0);
    const int mapError = errno;
    close(fd);
    if (mapped == MAP_FAILED) {
        error = std::strerror(mapError);
        return std::nullopt;
    }
    JournalFile file(static_cast<const unsigned char*>(mapped), length, true);
    // A bad header does not make Open fail: the file is returned with headerFault set and error
    // untouched.
    file.ReadHeader();
    return file;
}

// Borrows data, which must outlive this object and any that is moved from it.
JournalFile::JournalFile(std::string_view data)
    : JournalFile(reinterpret_cast<const unsigned char*>(data.data()), data.size(), false) {
    ReadHeader();
}

// Nothing is read of a file whose header fails (limit stays 0).
void JournalFile::ReadHeader() {
    if (size < kHeaderRead || std::memcmp(bytes, kSignature.data(), kSignature.size()) != 0) {
        headerFault = "not a journal file";
        return;
    }
    const auto incompatible =
        static_cast<std::uint32_t>(Little(bytes + kIncompatibleFlagsOffset, 4));
    if ((incompatible & ~kKnownIncompatible) != 0) {
        headerFault = "of a format newer than this reader knows";
        return;
    }
    const std::uint64_t stated = Le64(bytes + kHeaderSizeOffset);
    if (stated < kHeaderRead || stated % 8 != 0 || stated > size) {
        headerFault = "not a journal file";
        return;
    }
    headerSize = stated;
    // Compact files hold entry offsets in 4 bytes instead of 8 and an entry's items in 4 instead
    // of 16, and start a data payload at 72 instead of 64.
    compact = (incompatible & kCompact) != 0;
    std::copy_n(bytes + kSeqnumIdOffset, seqnumId.size(), seqnumId.begin());
    // Written as far as the header says, and no further than the file is long.
    limit = std::min<std::uint64_t>(
        size, headerSize + std::min<std::uint64_t>(Le64(bytes + kArenaSizeOffset), size));
    tailObject = Le64(bytes + kTailObjectOffset);
    tailSeqnum = Le64(bytes + kTailSeqnumOffset);
    fieldTable = Le64(bytes + kFieldTableOffset);
    fieldTableSize = Le64(bytes + kFieldTableSizeOffset);
}

// Checks the place, type and size of an object, not whether the fields of its type fit: callers
// compare size for that. offset is known to be below limit before the unsigned subtraction, which
// would otherwise wrap. With limit 1000 and offset 960, a size of 48 is refused, as 40 bytes are
// left.
std::optional<JournalFile::Object> JournalFile::ObjectAt(std::uint64_t offset,
                                                         std::uint8_t type) const {
    // Beyond the last object the header names, an object may be half written.
    if (offset % 8 != 0 || offset < headerSize || offset > tailObject || offset >= limit ||
        limit - offset < kObjectHeader) {
        return std::nullopt;
    }
    const unsigned char* object = bytes + offset;
    const std::uint64_t objectSize = Le64(object + 8);
    if (object[0] != type || objectSize < kObjectHeader || objectSize > limit - offset) {
        return std::nullopt;
    }
    return Object{object, objectSize};
}

std::optional<std::string_view> JournalFile::Payload(std::uint64_t offset, std::uint8_t type,
                                                     std::uint64_t start,
                                                     std::uint8_t& flags) const {
    const auto object = ObjectAt(offset, type);
    // Something must follow start, so an empty payload counts as none. The test also proves that
    // the fixed fields before start lie within the object, which FieldObject, EntriesOfData and
    // EntriesWith build on when they read links directly.
    if (!object || object->size <= start) {
        return std::nullopt;
    }
    flags = object->bytes[1];
    return std::string_view(reinterpret_cast<const char*>(object->bytes + start),
                            static_cast<std::size_t>(object->size - start));
}

// The result points into the file's bytes or, if the value was compressed, into buffer, and then
// lasts only until buffer changes. most limits only compressed values; others come back whole.
std::optional<std::string_view> JournalFile::Data(std::uint64_t offset, std::size_t most,
                                                  std::string& buffer) const {
    std::uint8_t flags = 0;
    const auto payload =
        Payload(offset, kData, compact ? kCompactDataPayloadAt : kDataPayloadAt, flags);
    if (!payload) {
        return std::nullopt;
    }
    Compression compression = Compression::Zstd;
    switch (flags & kCompressedObject) {
        case 0:
            return payload;
        case kCompressedXz:
            compression = Compression::Xz;
            break;
        case kCompressedLz4:
            compression = Compression::Lz4;
            break;
        case kCompressedZstd:
            break;
        default:
            return std::nullopt;
    }
    if (!Decompress(compression, *payload, most, buffer)) {
        return std::nullopt;
    }
    return std::string_view(buffer);
}

// Looks through each bucket in turn instead of hashing the name. 0 means absent: no object can lie
// there, as the header does.
std::uint64_t JournalFile::FieldObject(std::string_view field) const {
    if (fieldTable < headerSize || fieldTable > limit || fieldTableSize > limit - fieldTable) {
        return 0;
    }
    // Each bucket: the first and the last field of its chain. A chain is linked at its tail as
    // fields are added at the file's end, so each next lies further on; one that does not is
    // where the chain ends.
    for (std::uint64_t bucket = 0; bucket + 16 <= fieldTableSize; bucket += 16) {
        // 0 in an empty bucket; Payload rejects it for lying below headerSize, and the inner loop
        // does not run.
        std::uint64_t at = Le64(bytes + fieldTable + bucket);
        std::uint8_t flags = 0;
        while (const auto name = Payload(at, kField, kFieldPayloadAt, flags)) {
            if (*name == field) {
                return at;
            }
            const std::uint64_t next = Le64(bytes + at + kNextHashAt);
            if (next <= at) {
                break;
            }
            at = next;
        }
    }
    return 0;
}

// data must be an offset that Data has accepted. The entries found are appended unchecked; Entry
// checks them.
void JournalFile::EntriesOfData(std::uint64_t data, std::vector<std::uint64_t>& into) const {
    const unsigned char* object = bytes + data;
    std::uint64_t left = Le64(object + kDataEntriesAt);
    if (left == 0) {
        return;
    }
    if (const std::uint64_t first = Le64(object + kDataEntryAt); first != 0) {
        into.push_back(first);
    }
    --left;
    const std::uint64_t width = compact ? 4 : 8;
    // The rest in a chain of arrays, each added at the file's end, unused items zero.
    for (std::uint64_t array = Le64(object + kDataArrayAt); array != 0 && left > 0;) {
        const auto found = ObjectAt(array, kEntryArray);
        if (!found || found->size < kArrayItemsAt) {
            return;
        }
        for (std::uint64_t at = kArrayItemsAt; at + width <= found->size && left > 0;
             at += width, --left) {
            const std::uint64_t entry = Little(found->bytes + at, width);
            if (entry == 0) {
                return;
            }
            into.push_back(entry);
        }
        const std::uint64_t next = Le64(found->bytes + kNextArrayAt);
        // Each array must lie further on than the last, so a chain that turns back ends here
        // instead of looping.
        if (next <= array) {
            return;
        }
        array = next;
    }
}

std::vector<std::uint64_t> JournalFile::EntriesWith(
    std::string_view field, const std::vector<std::string_view>& values) const {
    std::vector<std::uint64_t> entries;
    const std::uint64_t fieldAt = FieldObject(field);
    if (fieldAt == 0) {
        return entries;
    }
    // The field's values, each a data object, in a list from the field: each added at the
    // file's end and put first, so each next lies before; one that does not ends the list.
    std::uint64_t at = Le64(bytes + fieldAt + kFieldHeadDataAt);
    std::string buffer;
    while (at != 0) {
        // Room for the name, the equals sign and 64 bytes of value. A longer compressed value is
        // cut there, so the values looked for must be shorter than 64 bytes, or a cut one could
        // match.
        const auto data = Data(at, field.size() + 1 + kLongestEvent, buffer);
        if (!data) {
            break;
        }
        // For field PID and data PID=42 the part compared is 42. The size test comes before the
        // index that looks for the equals sign.
        if (data->size() > field.size() && data->starts_with(field) &&
            (*data)[field.size()] == '=' &&
            std::find(values.begin(), values.end(), data->substr(field.size() + 1)) !=
                values.end()) {
            // Entries before run are already sorted, from earlier values, and the merge needs both
            // parts so: 100, 300 and then 200 become 100, 200, 300.
            const auto run = static_cast<std::ptrdiff_t>(entries.size());
            EntriesOfData(at, entries);
            // Each value's entries in the file's order as written: merged, not sorted anew.
            if (!std::is_sorted(entries.begin() + run, entries.end())) {
                std::sort(entries.begin() + run, entries.end());
            }
            std::inplace_merge(entries.begin(), entries.begin() + run, entries.end());
        }
        const std::uint64_t next = Le64(bytes + at + kNextFieldAt);
        if (next >= at) {
            break;
        }
        at = next;
    }
    // An entry that has two of the values is in the list twice, side by side once sorted.
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::optional<JournalFile::EntryHead> JournalFile::Entry(std::uint64_t offset) const {
    const auto object = ObjectAt(offset, kEntry);
    if (!object || object->size < kEntryItems) {
        return std::nullopt;
    }
    EntryHead head;
    head.seqnum = Le64(object->bytes + kSeqnumAt);
    // An entry numbered beyond the header's last is still being written.
    if (head.seqnum == 0 || head.seqnum > tailSeqnum) {
        return std::nullopt;
    }
    head.origin.realtime = Le64(object->bytes + kRealtimeAt);
    head.origin.monotonic = Le64(object->bytes + kMonotonicAt);
    std::copy_n(object->bytes + kBootAt, head.origin.bootId.size(), head.origin.bootId.begin());
    head.xorHash = Le64(object->bytes + kXorHashAt);
    // For 80 bytes of items that is 5, or 20 in a compact file; a remainder too short for an item
    // is dropped.
    head.items = (object->size - kEntryItems) / (compact ? 4 : 16);
    return head;
}

// Makes no check of its own: entry must have passed Entry, and item be below the count it gave.
std::uint64_t JournalFile::Item(std::uint64_t entry, std::uint64_t item) const {
    const std::uint64_t width = compact ? 4 : 16;
    // Of a 16-byte item only the first 8 bytes, the offset of a data object, are read.
    return Little(bytes + entry + kEntryItems + item * width, compact ? 4 : 8);
}

}  // namespace tarnweld::report
