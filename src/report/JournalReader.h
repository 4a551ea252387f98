#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "report/NameFilter.h"
#include "report/NameTable.h"
#include "report/Session.h"

struct sd_journal;

namespace tarnweld::report {

// Which journals to read: those of this user (neither set), one folder, or files.
struct JournalChoice {
    std::optional<std::string> directory;
    std::vector<std::string> files;
};

enum class EntryUse { Kept, Filtered, Unusable };

// One entry of the monitor as read: the event (its origin also when it cannot be used), whether
// it is used, and a hash of all its fields.
struct JournalEntry {
    EntryUse use = EntryUse::Unusable;
    std::uint64_t fieldsHash = 0;
    Event event;
};

struct ReadCounts {
    std::size_t entries = 0;
    std::size_t unusable = 0;
    int failure = 0;  // the error that ended the reading early, as a negative errno

    // Counts the entry, and hands it to events when it is used.
    void Count(const JournalEntry& entry, const std::function<void(const Event&)>& events);
};

// The monitor's start and stop entries, read through the journal's own library: only its
// entries (matched by field) and only the fields a session needs.
class JournalReader {
public:
    // nullopt and the reason in error when the journals cannot be opened.
    static std::optional<JournalReader> Open(const JournalChoice& choice, std::string& error);

    using EventSink = std::function<void(const Event&)>;
    // How far the reading is, from 0 to 1 by time, with the entries read so far.
    using ProgressSink = std::function<void(double done, std::size_t entries)>;

    // Reads every entry in the journal's order; the entries that pass both filters and can be
    // used go to events, names interned in the tables.
    ReadCounts Read(const NameFilter& computerFilter, const NameFilter& programFilter,
                    NameTable& computers, NameTable& programs, const EventSink& events,
                    const ProgressSink& progress);

    // Every entry, used or not, to entries; the error that ended the reading early as a
    // negative errno, else 0.
    using EntrySink = std::function<void(const JournalEntry&)>;
    int ReadEntries(const NameFilter& computerFilter, const NameFilter& programFilter,
                    NameTable& computers, NameTable& programs, const EntrySink& entries,
                    const ProgressSink& progress);

private:
    struct Closer {
        void operator()(sd_journal* journal) const;
    };
    explicit JournalReader(sd_journal* opened) : journal(opened) {}

    std::unique_ptr<sd_journal, Closer> journal;
};

}  // namespace tarnweld::report
