#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "report/EntryReader.h"
#include "report/SenderTrust.h"

struct sd_journal;

namespace tarnweld::report {

// Which journals to read: those of this user (neither set), one folder, or files.
struct JournalChoice {
    std::optional<std::string> directory;
    std::vector<std::string> files;
};

// What became of an entry read, and what tells it from a copy of it in another file, as the
// journal tells them when it reads the files together: its origin and all its fields.
enum class EntryFate { Used, Unusable, Untrusted };
struct EntryMet {
    EntryFate fate = EntryFate::Used;
    EntryOrigin origin;
    std::uint64_t fieldsHash = 0;
    std::string_view distrust;     // why, when untrusted
    const Entry* entry = nullptr;  // when used
};

// The monitor's entries (those with its event field), read through the journal's own library
// in the journal's order, with only the fields the report needs.
class JournalReader : public EntryReader {
public:
    // Hands every entry read to met as well, whatever became of it.
    using MetSink = std::function<void(const EntryMet&)>;
    void SetMetSink(MetSink sink) { met = std::move(sink); }
    // Reads only the entries after the one a cursor names (one that LastCursor gave).
    void ResumeAfter(std::string cursor) { resumeAfter = std::move(cursor); }
    // The journal's cursor of the last entry read, or the one resumed after.
    const std::string& LastCursor() const { return lastCursor; }

    // nullopt and the reason in error when the journals cannot be opened at all. The files of
    // a folder or a list are checked one by one first: those that cannot be read, or only in
    // part, are said by Read's problems.
    static std::optional<JournalReader> Open(const JournalChoice& choice, SenderTrust trust,
                                             std::string& error);

    ReadCounts Read(ReportNames& names, const EntrySink& entries,
                    const ProgressSink& progress) override;

private:
    struct Closer {
        void operator()(sd_journal* journal) const;
    };
    JournalReader(sd_journal* opened, SenderTrust trust, std::vector<SourceProblem> problems)
        : journal(opened), senders(std::move(trust)), fileProblems(std::move(problems)) {}

    std::unique_ptr<sd_journal, Closer> journal;
    SenderTrust senders;
    std::vector<SourceProblem> fileProblems;
    MetSink met;
    std::string resumeAfter;
    std::string lastCursor;
};

}  // namespace tarnweld::report
