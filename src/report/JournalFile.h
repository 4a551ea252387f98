#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/Entry.h"
#include "report/JournalCompression.h"

namespace tarnweld::report {

// One journal file, mapped for reading as far as its header says it is written when opened
// (a file still being written grows beyond that, and what lies beyond is not read). Nothing in
// it is trusted: every offset and size is checked before it is followed, and what fails a check
// is not there.
class JournalFile {
public:
    // Nullopt and the reason in error when it cannot be mapped or is too short for a journal
    // file's header.
    static std::optional<JournalFile> Open(const std::string& path, std::string& error);
    // The bytes of a file (a fuzzer's), not copied: they must outlive it.
    explicit JournalFile(std::string_view data);

    JournalFile(JournalFile&& other) noexcept;
    JournalFile& operator=(JournalFile&&) = delete;
    JournalFile(const JournalFile&) = delete;
    ~JournalFile();

    struct EntryHead {
        std::uint64_t seqnum = 0;
        EntryOrigin origin;
        std::uint64_t xorHash = 0;  // of its fields' hashes, as the journal tells copies apart
        std::uint64_t items = 0;
    };

    // The file whole, as mapped.
    std::string_view Bytes() const {
        return std::string_view(reinterpret_cast<const char*>(bytes), size);
    }
    // Why nothing in it can be read: its header is none this reader knows. Empty otherwise.
    const std::string& HeaderFault() const { return headerFault; }
    const Id128& SeqnumId() const { return seqnumId; }
    // Where the entries holding "field=value" for one of the values are, as the values list
    // them, in the file's order and none twice; Entry says whether one is an entry there.
    std::vector<std::uint64_t> EntriesWith(std::string_view field,
                                           const std::vector<std::string_view>& values) const;
    std::optional<EntryHead> Entry(std::uint64_t offset) const;
    // The offset of an entry's data object number item (below its head's items); 0 for none.
    std::uint64_t Item(std::uint64_t entry, std::uint64_t item) const;

    // A data object's bytes ("NAME=value"): in place, or the first most bytes of them
    // decompressed into buffer. Nullopt when there is no readable data object there.
    std::optional<std::string_view> Data(std::uint64_t offset, std::size_t most,
                                         std::string& buffer) const;

private:
    JournalFile(const unsigned char* mapped, std::size_t mappedSize, bool owned);
    void ReadHeader();

    struct Object {
        const unsigned char* bytes;
        std::uint64_t size;
    };
    std::optional<Object> ObjectAt(std::uint64_t offset, std::uint8_t type) const;
    std::optional<std::string_view> Payload(std::uint64_t offset, std::uint8_t type,
                                            std::uint64_t start, std::uint8_t& flags) const;
    std::uint64_t FieldObject(std::string_view field) const;
    void EntriesOfData(std::uint64_t data, std::vector<std::uint64_t>& into) const;

    const unsigned char* bytes;
    std::size_t size;
    bool ownsMapping;
    std::uint64_t limit = 0;  // what the header says is written, within the mapping
    std::uint64_t headerSize = 0;
    std::uint64_t tailObject = 0;
    std::uint64_t tailSeqnum = 0;
    std::uint64_t fieldTable = 0;
    std::uint64_t fieldTableSize = 0;
    bool compact = false;
    Id128 seqnumId{};
    std::string headerFault;
};

}  // namespace tarnweld::report
