#include "report/JournalFileCheck.h"

#include <fcntl.h>
#include <sys/mman.h>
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

#include "report/JournalFormat.h"
#include "report/SipHash.h"

namespace tarnweld::report {
namespace {

using namespace format;

// The fewest bytes a journal file's header takes.
constexpr std::size_t kHeaderBytes = 160;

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

class Mapping {
public:
    Mapping(int fd, std::size_t length)
        : size(length),
          bytes(length == 0 ? MAP_FAILED : mmap(nullptr, length, PROT_READ, MAP_PRIVATE, fd, 0)) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() {
        if (bytes != MAP_FAILED) {
            munmap(bytes, size);
        }
    }
    bool Mapped() const { return bytes != MAP_FAILED; }
    std::string_view Bytes() const {
        return std::string_view(static_cast<const char*>(bytes), size);
    }

private:
    std::size_t size;
    void* bytes;
};

// A file's bytes, as the walk reads them.
class FileBytes {
public:
    explicit FileBytes(std::string_view all) : bytes(all) {}
    const unsigned char* At(std::uint64_t offset) const {
        return reinterpret_cast<const unsigned char*>(bytes.data()) + offset;
    }
    std::uint64_t Size() const { return bytes.size(); }

private:
    std::string_view bytes;
};

std::string At(std::uint64_t offset, const std::string& what) {
    return "damaged at byte " + std::to_string(offset) + ": " + what;
}

// Walks every object from the header to the last one the header names: each of a known kind
// and size, each field's hash that of its bytes (where the file's hashes are keyed and the
// field is not compressed), and every entry's and hash table's reference an object's start.
class ObjectWalk {
public:
    ObjectWalk(FileBytes mapped, JournalCheck what) : file(mapped), scope(what) {}

    // Once through the objects for each one's kind, size and bytes, marking where objects
    // begin and where their references lead; a second time, for a file where one of those leads
    // to no object's start, to find the first such reference.
    std::optional<std::string> Check(std::uint64_t& entries) {
        const unsigned char* header = file.At(0);
        const auto flags = static_cast<std::uint32_t>(Little(header + kIncompatibleFlagsOffset, 4));
        keyed = (flags & kKeyedHash) != 0;
        compact = (flags & kCompact) != 0;
        std::copy(header + kFileIdOffset, header + kFileIdOffset + key.size(), key.begin());
        tail = Little(header + kTailObjectOffset, 8);
        first = Little(header + kHeaderSizeOffset, 8);
        // Objects begin no further on than the last the header names (or the first, if that
        // lies beyond it): the marks need go no further.
        const std::uint64_t span = std::min(std::max(tail, first), file.Size());
        starts.assign(static_cast<std::size_t>(span / 8 / 64 + 1), 0);
        referred.assign(starts.size(), 0);
        if (auto fault = Walk([&](std::uint64_t offset) {
                auto objectFault = Object(offset, entries);
                if (!objectFault) {
                    EachReference(offset, [&](std::uint64_t reference) {
                        Expect(reference);
                        return false;
                    });
                }
                return objectFault;
            })) {
            return fault;
        }
        if (!wrongSeen && ReferredStart()) {
            return std::nullopt;
        }
        return Walk([&](std::uint64_t offset) { return FirstWrong(offset); });
    }

private:
    // Each object from the header to the last one the header names, until step finds a fault.
    template <typename Step>
    std::optional<std::string> Walk(const Step& step) {
        for (std::uint64_t offset = first; tail != 0;) {
            if (auto fault = step(offset)) {
                return fault;
            }
            if (offset == tail) {
                break;
            }
            offset += (Little(file.At(offset) + 8, 8) + 7) / 8 * 8;
            if (offset > tail) {
                return At(tail, "the last object is not where the header says");
            }
        }
        return std::nullopt;
    }

    std::optional<std::string> Object(std::uint64_t offset, std::uint64_t& entries) {
        if (offset % 8 != 0 || offset > file.Size() || file.Size() - offset < kObjectHeaderBytes) {
            return At(offset, "an object beyond the file's end");
        }
        const unsigned char* object = file.At(offset);
        const std::uint64_t size = Little(object + 8, 8);
        if (object[0] < kData || object[0] > kTag || size < kObjectHeaderBytes ||
            size > file.Size() - offset) {
            return At(offset, "an object of no known kind or size");
        }
        starts[offset / 8 / 64] |= std::uint64_t{1} << (offset / 8 % 64);
        switch (object[0]) {
            case kData:
                return Hashed(offset, object, size, compact ? 72 : 64);
            case kField:
                return Hashed(offset, object, size, 40);
            case kEntry:
                ++entries;
                // Entries are written in the order of their sequence numbers.
                if (const std::uint64_t seqnum = Little(object + 16, 8); seqnum <= lastSeqnum) {
                    return At(offset, "an entry out of sequence");
                } else {
                    lastSeqnum = seqnum;
                }
                break;
            default:
                break;
        }
        return std::nullopt;
    }

    // Calls take with each reference of an object, by its kind, until take returns true.
    template <typename Take>
    bool EachReference(std::uint64_t offset, const Take& take) const {
        const unsigned char* object = file.At(offset);
        const std::uint64_t size = Little(object + 8, 8);
        switch (object[0]) {
            case kData:
                // Its next in the hash chain, next of its field, first entry, entry array.
                return Items(offset, std::min<std::uint64_t>(size, 56), 24, 8, 8, take) ||
                       (compact && size >= 72 && Items(offset, 68, 64, 4, 4, take));
            case kField:
                // Its next in the hash chain and its first value.
                return Items(offset, std::min<std::uint64_t>(size, 40), 24, 8, 8, take);
            case kEntryArray:
                // Its next array, and its items (those unused are zero).
                return Items(offset, std::min<std::uint64_t>(size, 24), 16, 8, 8, take) ||
                       Items(offset, size, 24, compact ? 4 : 8, compact ? 4 : 8, take);
            case kEntry:
                return Items(offset, size, kEntryItems, compact ? 4 : 16, compact ? 4 : 8, take);
            case kDataHashTable:
                if (scope == JournalCheck::WithoutValueIndex) {
                    return false;
                }
                [[fallthrough]];
            case kFieldHashTable:
                return Items(offset, size, kObjectHeaderBytes, 8, 8, take);  // each chain's ends
            default:
                return false;
        }
    }

    // A reference met on the first walk, marked to be compared with the starts once all are
    // known: marking asks nothing of the bits already set, which would make the walk wait for
    // them at every reference.
    void Expect(std::uint64_t reference) {
        if (reference % 8 != 0 || reference >= file.Size() ||
            reference / 8 / 64 >= referred.size()) {
            wrongSeen = true;
        } else {
            referred[reference / 8 / 64] |= std::uint64_t{1} << (reference / 8 % 64);
        }
    }

    bool ReferredStart() const {
        for (std::size_t word = 0; word < referred.size(); ++word) {
            if ((referred[word] & ~starts[word]) != 0) {
                return false;
            }
        }
        return true;
    }

    std::optional<std::string> FirstWrong(std::uint64_t offset) const {
        std::optional<std::uint64_t> wrong;
        EachReference(offset, [&](std::uint64_t reference) {
            if (!Starts(reference)) {
                wrong = reference;
            }
            return wrong.has_value();
        });
        if (!wrong) {
            return std::nullopt;
        }
        return At(offset,
                  "it refers to byte " + std::to_string(*wrong) + ", where no object begins");
    }

    // A field or value: its bytes after the header of its kind, and their hash.
    std::optional<std::string> Hashed(std::uint64_t offset, const unsigned char* object,
                                      std::uint64_t size, std::uint64_t payload) {
        if (size < payload) {
            return At(offset, "a field too short for its header");
        }
        if (!keyed || (object[1] & kCompressedObject) != 0) {
            return std::nullopt;
        }
        const std::string_view bytes(reinterpret_cast<const char*>(object + payload),
                                     size - payload);
        if (SipHash24(bytes, key) != Little(object + kObjectHeaderBytes, 8)) {
            return At(offset, "a field whose bytes do not match its hash");
        }
        return std::nullopt;
    }

    // The object offsets an object refers to: items of a given width from a given start,
    // each beginning with an offset of the given width; zero refers to nothing.
    template <typename Take>
    bool Items(std::uint64_t offset, std::uint64_t size, std::uint64_t from, std::uint64_t width,
               std::size_t offsetBytes, const Take& take) const {
        for (std::uint64_t at = from; at + width <= size; at += width) {
            const std::uint64_t reference = Little(file.At(offset + at), offsetBytes);
            if (reference != 0 && take(reference)) {
                return true;
            }
        }
        return false;
    }

    bool Starts(std::uint64_t offset) const {
        return offset % 8 == 0 && offset < file.Size() && offset / 8 / 64 < starts.size() &&
               (starts[offset / 8 / 64] >> (offset / 8 % 64) & 1U) != 0;
    }

    FileBytes file;
    JournalCheck scope;
    bool keyed = false;
    bool compact = false;
    std::array<std::uint8_t, 16> key{};
    std::uint64_t first = 0;
    std::uint64_t tail = 0;
    std::uint64_t lastSeqnum = 0;
    std::vector<std::uint64_t> starts;    // a bit for each 8 bytes, set where an object begins
    std::vector<std::uint64_t> referred;  // and where references lead
    bool wrongSeen = false;
};

// The journal's library takes the file.
std::optional<JournalFileFault> Opens(const std::string& path) {
    sd_journal* journal = nullptr;
    const char* paths[] = {path.c_str(), nullptr};
    if (const int result = sd_journal_open_files(&journal, paths, 0); result < 0) {
        return JournalFileFault{std::strerror(-result), false};
    }
    sd_journal_close(journal);
    return std::nullopt;
}

std::optional<JournalFileFault> CheckObjects(FileBytes file, std::uint64_t headerEntries,
                                             JournalCheck scope) {
    std::uint64_t entries = 0;
    if (auto fault = ObjectWalk(file, scope).Check(entries)) {
        return JournalFileFault{*fault, true};
    }
    if (entries < headerEntries) {
        return JournalFileFault{"damaged: " + std::to_string(entries) + " of " +
                                    std::to_string(headerEntries) + " entries are there",
                                true};
    }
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
    const Descriptor file(open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY));
    struct stat status {};
    if (file.Get() < 0 || fstat(file.Get(), &status) != 0) {
        return JournalFileFault{std::strerror(errno), false};
    }
    if (!S_ISREG(status.st_mode) || static_cast<std::uint64_t>(status.st_size) < kHeaderBytes) {
        return JournalFileFault{"not a journal file", false};
    }
    const Mapping mapped(file.Get(), static_cast<std::size_t>(status.st_size));
    if (!mapped.Mapped()) {
        return JournalFileFault{std::strerror(errno), false};
    }
    return CheckJournalBytes(path, mapped.Bytes(), JournalCheck::Whole);
}

std::optional<JournalFileFault> CheckJournalBytes(const std::string& path, std::string_view bytes,
                                                  JournalCheck scope) {
    const FileBytes file(bytes);
    if (bytes.size() < kHeaderBytes || !bytes.starts_with(kSignature)) {
        return JournalFileFault{"not a journal file", false};
    }
    const unsigned char* header = file.At(0);
    const std::uint64_t statedBytes =
        Little(header + kHeaderSizeOffset, 8) + Little(header + kArenaSizeOffset, 8);
    if (file.Size() < statedBytes) {
        return JournalFileFault{"cut short: " + std::to_string(file.Size()) + " of " +
                                    std::to_string(statedBytes) + " bytes",
                                true};
    }
    if (auto fault = CheckObjects(file, Little(header + kEntryCountOffset, 8), scope)) {
        return fault;
    }
    return Opens(path);
}

}  // namespace tarnweld::report
