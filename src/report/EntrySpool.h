#pragma once

#include <sys/types.h>

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "report/JournalFileReader.h"

namespace tarnweld::report {

// An entry as a reading process met it, read back from its spool.
struct SpooledEntry {
    EntryFate fate = EntryFate::Used;
    EntryOrigin origin;
    std::uint64_t fieldsHash = 0;
    std::string distrust;
    Entry entry;  // when used
};

// A temporary file, gone from the folder as soon as it is made, that a reading process fills
// with the entries it meets and a record of what it read, and that the process which merges
// them reads back. It lives on disk rather than in memory, so that a million entries cost the
// merging process a few buffers.
class EntrySpool {
public:
    // In TMPDIR, or /tmp; nullopt and the reason in error when none can be made.
    static std::optional<EntrySpool> Create(std::string& error);
    EntrySpool(EntrySpool&& other) noexcept;
    EntrySpool& operator=(EntrySpool&&) = delete;
    ~EntrySpool();

    // Appends, through a buffer; false when the file cannot take it.
    bool Append(const void* data, std::size_t size);
    bool AppendEntry(const EntryMet& met);
    bool Flush();
    off_t Written() const { return written + static_cast<off_t>(pending.size()); }

    // Reads size bytes at offset (written by any process); false when the file holds fewer.
    bool ReadAt(off_t offset, void* data, std::size_t size) const;
    std::optional<off_t> Size() const;

private:
    explicit EntrySpool(int opened) : descriptor(opened) {}

    int descriptor;
    off_t written = 0;
    std::string pending;
};

// A stretch of a spool, read back in order a few KiB at a time.
class SpoolStretch {
public:
    SpoolStretch(const EntrySpool& spool, off_t offset, off_t end);

    // Whether the next needed bytes are at Here(), read on where the buffer ends; false at the
    // stretch's end, with Failed() where the stretch ends within them or cannot be read.
    bool Fill(std::size_t needed);
    const char* Here() const { return buffer.data() + at; }
    void Skip(std::size_t bytes) { at += bytes; }
    bool Failed() const { return failed; }

private:
    const EntrySpool* spool;
    off_t next;
    off_t end;
    std::string buffer;
    std::size_t at = 0;
    bool failed = false;
};

// The entries of one stretch of a spool, read back in order a few at a time.
class SpoolCursor {
public:
    SpoolCursor(const EntrySpool& spool, off_t offset, off_t end) : stretch(spool, offset, end) {}

    // What tells the next entry from others, or false at the end; false with Failed() when the
    // file cannot be read. The merge orders and matches entries by it before it reads one whole.
    bool Peek(EntryOrigin& origin, std::uint64_t& fieldsHash);
    // The entry peeked at, read whole, and the cursor on to the next one; or passed over.
    bool Take(SpooledEntry& entry);
    void Skip();
    // Asks for the entry peeked at to be brought near, where it will be taken soon.
    void Prefetch() const;
    bool Failed() const { return damaged || stretch.Failed(); }

private:
    SpoolStretch stretch;
    std::uint32_t size = 0;  // of the entry peeked at
    bool damaged = false;
};

}  // namespace tarnweld::report
