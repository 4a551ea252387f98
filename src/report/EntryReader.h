#pragma once

#include <cstddef>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "report/Entry.h"

namespace tarnweld::report {

// A store that could not be read, or only in part: a file and what went wrong with it.
struct SourceProblem {
    std::string source;  // as the user named it, escaped
    std::string reason;
};

// What a reader met besides the entries it handed over.
struct ReadCounts {
    std::size_t entries = 0;   // the monitor's entries met, used or not
    std::size_t unusable = 0;  // a field missing, given twice or not as the monitor writes it
    // Entries left out because nothing shows that a monitor the report trusts sent them, by
    // reason in words ("sent by /usr/bin/logger").
    std::map<std::string, std::size_t> untrusted;
    std::vector<SourceProblem> problems;  // the answer is incomplete when there are any

    std::size_t Untrusted() const {
        std::size_t count = 0;
        for (const auto& [reason, left] : untrusted) {
            count += left;
        }
        return count;
    }
};

// A store of the monitor's entries (the journal, Windows' exported events, a database): hands
// over each usable entry in time order, as the store took them in (entries of one monitor in
// the order it wrote them). The session builder relies on that order only between monitors
// that see one process (a stop must not come before another monitor's earlier start of it).
class EntryReader {
public:
    using EntrySink = std::function<void(const Entry&)>;
    // How far the reading is, from 0 to 1, with the entries read so far.
    using ProgressSink = std::function<void(double done, std::size_t entries)>;

    virtual ~EntryReader() = default;

    virtual ReadCounts Read(ReportNames& names, const EntrySink& entries,
                            const ProgressSink& progress) = 0;
};

}  // namespace tarnweld::report
