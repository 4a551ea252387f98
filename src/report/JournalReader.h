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

// The monitor's entries (those with its event field), read through the journal's own library
// in the journal's order, with only the fields the report needs: this user's journals, or
// every file through one handle.
class JournalReader : public EntryReader {
public:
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
};

}  // namespace tarnweld::report
