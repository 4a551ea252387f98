#include "report/JournalFile.h"

#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <bit>
#include <cerrno>
#include <cstring>

namespace tarnweld::report {
namespace {

// The journal file format (all little-endian, objects aligned to 8 bytes): the header's fields
// this reader uses, and the objects' layouts.
constexpr std::string_view kSignature = "LPKSHHRH";
constexpr std::size_t kIncompatibleFlagsAt = 12;
constexpr std::size_t kSeqnumIdAt = 72;
constexpr std::size_t kHeaderSizeAt = 88;
constexpr std::size_t kArenaSizeAt = 96;
constexpr std::size_t kFieldTableAt = 120;
constexpr std::size_t kFieldTableSizeAt = 128;
constexpr std::size_t kTailObjectAt = 136;
constexpr std::size_t kTailSeqnumAt = 160;
constexpr std::uint64_t kHeaderRead = 168;
constexpr std::uint32_t kKnownIncompatible = 0x1F;  // xz, lz4, keyed hash, zstd, compact
constexpr std::uint32_t kCompactFlag = 1U << 4;

constexpr std::uint64_t kObjectHeader = 16;
// More than any value looked for in a field's list is.
constexpr std::size_t kLongestEvent = 64;
constexpr std::uint8_t kDataObject = 1;
constexpr std::uint8_t kFieldObject = 2;
constexpr std::uint8_t kEntryObject = 3;
constexpr std::uint8_t kEntryArrayObject = 6;
constexpr std::uint8_t kXz = 1;
constexpr std::uint8_t kLz4 = 2;
constexpr std::uint8_t kZstd = 4;

constexpr std::uint64_t kNextHashAt = 24;  // field and data objects
constexpr std::uint64_t kFieldHeadDataAt = 32;
constexpr std::uint64_t kFieldPayloadAt = 40;
constexpr std::uint64_t kNextFieldAt = 32;  // data objects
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
constexpr std::uint64_t kEntryItemsAt = 64;

std::uint64_t Little(const unsigned char* at, std::size_t count) {
    std::uint64_t value = 0;
    if constexpr (std::endian::native == std::endian::little) {
        std::memcpy(&value, at, count);
        return value;
    }
    for (std::size_t i = 0; i < count; ++i) {
        value |= std::uint64_t{at[i]} << (8 * i);
    }
    return value;
}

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
        error = std::strerror(errno);
        if (fd >= 0) {
            close(fd);
        }
        return std::nullopt;
    }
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
    file.ReadHeader();
    return file;
}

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
    const auto incompatible = static_cast<std::uint32_t>(Little(bytes + kIncompatibleFlagsAt, 4));
    if ((incompatible & ~kKnownIncompatible) != 0) {
        headerFault = "of a format newer than this reader knows";
        return;
    }
    const std::uint64_t stated = Le64(bytes + kHeaderSizeAt);
    if (stated < kHeaderRead || stated % 8 != 0 || stated > size) {
        headerFault = "not a journal file";
        return;
    }
    headerSize = stated;
    compact = (incompatible & kCompactFlag) != 0;
    std::copy_n(bytes + kSeqnumIdAt, seqnumId.size(), seqnumId.begin());
    // Written as far as the header says, and no further than the file is long.
    limit = std::min<std::uint64_t>(
        size, headerSize + std::min<std::uint64_t>(Le64(bytes + kArenaSizeAt), size));
    tailObject = Le64(bytes + kTailObjectAt);
    tailSeqnum = Le64(bytes + kTailSeqnumAt);
    fieldTable = Le64(bytes + kFieldTableAt);
    fieldTableSize = Le64(bytes + kFieldTableSizeAt);
}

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
    if (!object || object->size <= start) {
        return std::nullopt;
    }
    flags = object->bytes[1];
    return std::string_view(reinterpret_cast<const char*>(object->bytes + start),
                            static_cast<std::size_t>(object->size - start));
}

std::optional<std::string_view> JournalFile::Data(std::uint64_t offset, std::size_t most,
                                                  std::string& buffer) const {
    std::uint8_t flags = 0;
    const auto payload =
        Payload(offset, kDataObject, compact ? kCompactDataPayloadAt : kDataPayloadAt, flags);
    if (!payload) {
        return std::nullopt;
    }
    Compression compression = Compression::Zstd;
    switch (flags & (kXz | kLz4 | kZstd)) {
        case 0:
            return payload;
        case kXz:
            compression = Compression::Xz;
            break;
        case kLz4:
            compression = Compression::Lz4;
            break;
        case kZstd:
            break;
        default:
            return std::nullopt;
    }
    if (!Decompress(compression, *payload, most, buffer)) {
        return std::nullopt;
    }
    return std::string_view(buffer);
}

std::uint64_t JournalFile::FieldObject(std::string_view field) const {
    if (fieldTable < headerSize || fieldTable > limit || fieldTableSize > limit - fieldTable) {
        return 0;
    }
    // Each bucket: the first and the last field of its chain. A chain is linked at its tail as
    // fields are added at the file's end, so each next lies further on; one that does not is
    // where the chain ends.
    for (std::uint64_t bucket = 0; bucket + 16 <= fieldTableSize; bucket += 16) {
        std::uint64_t at = Le64(bytes + fieldTable + bucket);
        std::uint8_t flags = 0;
        while (const auto name = Payload(at, kFieldObject, kFieldPayloadAt, flags)) {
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
        const auto found = ObjectAt(array, kEntryArrayObject);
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
        const auto data = Data(at, field.size() + 1 + kLongestEvent, buffer);
        if (!data) {
            break;
        }
        if (data->size() > field.size() && data->starts_with(field) &&
            (*data)[field.size()] == '=' &&
            std::find(values.begin(), values.end(), data->substr(field.size() + 1)) !=
                values.end()) {
            EntriesOfData(at, entries);
        }
        const std::uint64_t next = Le64(bytes + at + kNextFieldAt);
        if (next >= at) {
            break;
        }
        at = next;
    }
    std::sort(entries.begin(), entries.end());
    entries.erase(std::unique(entries.begin(), entries.end()), entries.end());
    return entries;
}

std::optional<JournalFile::EntryHead> JournalFile::Entry(std::uint64_t offset) const {
    const auto object = ObjectAt(offset, kEntryObject);
    if (!object || object->size < kEntryItemsAt) {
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
    head.items = (object->size - kEntryItemsAt) / (compact ? 4 : 16);
    return head;
}

std::uint64_t JournalFile::Item(std::uint64_t entry, std::uint64_t item) const {
    const std::uint64_t width = compact ? 4 : 16;
    return Little(bytes + entry + kEntryItemsAt + item * width, compact ? 4 : 8);
}

}  // namespace tarnweld::report
