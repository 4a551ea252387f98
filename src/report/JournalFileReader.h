#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/EntryReader.h"
#include "report/SenderTrust.h"

namespace tarnweld::report {

// What became of an entry read, and what tells it from a copy of it in another file, as the
// journal tells them when it reads the files together: its origin and the hash of its fields.
enum class EntryFate { Used, Unusable, Untrusted };
struct EntryMet {
    EntryFate fate = EntryFate::Used;
    EntryOrigin origin;
    std::uint64_t fieldsHash = 0;
    std::string_view distrust;     // why, when untrusted
    const Entry* entry = nullptr;  // when used
};

// The monitor's entries in the journal files of one source (one writer's files, with one
// sequence of entry numbers), read from the files' own format: found through the values of the
// monitor's event field, as the journal's index of that field lists them, without walking the
// other entries, and with only the fields the report needs, each value read once a file.
class JournalFileReader : public EntryReader {
public:
    using MetSink = std::function<void(const EntryMet&)>;

    // Each file is checked first: one that cannot be read, or only in part, is one of Read's
    // problems, and what can be read of it is read.
    JournalFileReader(std::vector<std::string> files, SenderTrust trust)
        : paths(std::move(files)), senders(std::move(trust)) {}

    // Hands every entry read to met as well, whatever became of it.
    void SetMetSink(MetSink sink) { met = std::move(sink); }
    // Reads only the entries after the one a cursor names (the journal's cursor text, as
    // LastCursor gives it and as the journal's library makes it).
    void ResumeAfter(std::string cursor) { resumeAfter = std::move(cursor); }
    // The journal's cursor of the last entry read, or the one resumed after.
    const std::string& LastCursor() const { return lastCursor; }

    ReadCounts Read(ReportNames& names, const EntrySink& entries,
                    const ProgressSink& progress) override;

private:
    std::vector<std::string> paths;
    SenderTrust senders;
    MetSink met;
    std::string resumeAfter;
    std::string lastCursor;
};

}  // namespace tarnweld::report
