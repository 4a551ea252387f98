/*
 * Reads the monitor's entries through sd-journal. Open settles which journals to use, checks
 * listed files one by one, and sets matches on the event field, so that Read walks just the
 * entries that pass them. For each of these, Read copies the fields into a CopiedText, puts the
 * sender's fields to the trust check, and only then makes an Entry for the sink. The handle
 * belongs to the reader from the moment it is opened, and what was wrong with the files travels
 * with it to Read.
 */
#include "report/JournalReader.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <string_view>
#include <utility>
#include <vector>

#include <systemd/sd-journal.h>

#include "events/EventModel.h"
#include "report/EntryText.h"
#include "report/JournalFileCheck.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

using namespace events;

constexpr std::size_t kProgressEvery = 4096;

// A monotonic time means something only together with its boot id, so both come from one call:
// when it fails, the time goes back to 0 and the boot id is not filled in.
EntryOrigin OriginOf(sd_journal* journal) {
    EntryOrigin origin;
    sd_id128_t boot{};
    if (sd_journal_get_monotonic_usec(journal, &origin.monotonic, &boot) >= 0) {
        std::memcpy(origin.bootId.data(), boot.bytes, sizeof boot.bytes);
    } else {
        origin.monotonic = 0;
    }
    sd_journal_get_realtime_usec(journal, &origin.realtime);
    return origin;
}

// An entry's fields as the journal hands them over. A value stays valid only until the next
// field is read (a compressed one lives in a buffer the next one reuses), so each is copied.
class CopiedText {
public:
    // A field's name ends at its first '=': names hold none.
    void Take(std::string_view field) {
        const std::size_t equals = field.find('=');
        if (equals == std::string_view::npos) {
            return;
        }
        const FieldIndex index = FieldNamed(field.substr(0, equals));
        const std::string_view value = field.substr(equals + 1);
        // An entry can hold this field several times, so each value gets a string of its own. Any
        // other known field has one slot, which a later value in the same entry overwrites; assign
        // reuses the slot's memory from entry to entry. An index of kFieldCount or more is
        // dropped.
        if (index == kWatched) {
            text.Set(index, watched.emplace_back(value));
        } else if (index < kFieldCount) {
            text.Set(index, copies[index].assign(value));
        }
    }
    // The strings in copies stay as they are, which keeps their memory for the next entry.
    void Clear() {
        text.Clear();
        watched.clear();
    }
    const EntryText& Text() const { return text; }

private:
    EntryText text;
    std::array<std::string, kFieldCount> copies;
    std::deque<std::string> watched;  // stays where it is as more are added
};

std::string Match(std::string_view event) {
    std::string match(kEventField);
    match += '=';
    match += event;
    return match;
}

// The library wants an array of paths that ends in a null pointer. The pointers lead into files,
// which must outlive the call. The result is negative, an errno with its sign turned, on failure.
int OpenFiles(const std::vector<std::string>& files, sd_journal*& opened) {
    std::vector<const char*> paths;
    for (const std::string& file : files) {
        paths.push_back(file.c_str());
    }
    paths.push_back(nullptr);
    return sd_journal_open_files(&opened, paths.data(), 0);
}

// The files worth reading, with what is wrong with each of the others and those read in part.
std::vector<std::string> CheckedFiles(const std::vector<std::string>& files,
                                      std::vector<SourceProblem>& problems) {
    std::vector<std::string> readable;
    for (const std::string& file : files) {
        const auto fault = CheckJournalFile(file);
        if (fault) {
            problems.push_back({text::EscapedText(file), fault->reason});
        }
        // A file read in part lands in both lists: among the problems and among the files to open.
        if (!fault || fault->readInPart) {
            readable.push_back(file);
        }
    }
    return readable;
}

}  // namespace

void JournalReader::Closer::operator()(sd_journal* opened) const {
    sd_journal_close(opened);
}

std::optional<JournalReader> JournalReader::Open(const JournalChoice& choice, SenderTrust trust,
                                                 std::string& error) {
    sd_journal* opened = nullptr;
    std::vector<SourceProblem> problems;
    int result = 0;
    // A folder wins over a list of files when both are set; with neither, the last branch opens
    // the journals through the library's own choice.
    if (choice.directory || !choice.files.empty()) {
        const auto listed =
            choice.directory ? JournalFilesIn(*choice.directory, error) : choice.files;
        if (!listed) {
            return std::nullopt;
        }
        const std::vector<std::string> files = CheckedFiles(*listed, problems);
        // Nothing to read is an empty journal, not a failure: the problems say why.
        if (files.empty()) {
            return JournalReader(nullptr, std::move(trust), std::move(problems));
        }
        result = OpenFiles(files, opened);
    } else {
        result = sd_journal_open(&opened, 0);
    }
    if (result < 0) {
        error = std::strerror(-result);
        return std::nullopt;
    }
    // The reader takes the handle before the matches are added, so that a return on a failed match
    // closes it.
    JournalReader reader(opened, std::move(trust), std::move(problems));
    for (const std::string_view event :
         {kStartEvent, kStopEvent, kWatchEvent, kCheckpointEvent, kUnwatchedEvent, kEndEvent}) {
        // sd-journal joins matches on the same field by "or", so an entry passes when its event is
        // one of these six.
        const std::string match = Match(event);
        result = sd_journal_add_match(opened, match.data(), match.size());
        if (result < 0) {
            error = std::strerror(-result);
            return std::nullopt;
        }
    }
    return reader;
}

ReadCounts JournalReader::Read(ReportNames& names, const EntrySink& entries,
                               const ProgressSink& progress) {
    ReadCounts counts;
    // Copied, not moved, so that a second Read tells the same problems.
    counts.problems = fileProblems;
    sd_journal* const j = journal.get();
    if (j == nullptr) {
        return counts;
    }
    std::uint64_t first = 0;
    std::uint64_t last = 0;
    sd_journal_get_cutoff_realtime_usec(j, &first, &last);
    // Falls back to 1 when the cutoffs are equal or could not be read, so that the progress below
    // never divides by zero.
    const double span = last > first ? static_cast<double>(last - first) : 1.0;
    CopiedText text;
    sd_journal_seek_head(j);
    int next = 0;
    while ((next = sd_journal_next(j)) > 0) {
        ++counts.entries;
        text.Clear();
        const void* data = nullptr;
        std::size_t length = 0;
        sd_journal_restart_data(j);
        while (sd_journal_enumerate_data(j, &data, &length) > 0) {
            text.Take(std::string_view(static_cast<const char*>(data), length));
        }
        const EntryText& fields = text.Text();
        // Trust is settled before MakeEntry runs, so an entry from a distrusted sender adds
        // nothing to names. It still counts among the entries.
        if (const auto distrust = senders.Distrust(
                fields.Value(kTransport), fields.Value(kExecutable), fields.Value(kSenderUid))) {
            ++counts.untrusted[*distrust];
            continue;
        }
        Entry entry;
        std::uint64_t realtime = 0;
        if (sd_journal_get_realtime_usec(j, &realtime) >= 0 &&
            MakeEntry(fields, OriginOf(j), names, entry)) {
            entries(entry);
        } else {
            ++counts.unusable;
        }
        if (counts.entries % kProgressEvery == 0) {
            // If the time cannot be read, reached stays at first and the share is 0. The min does
            // the same for an entry dated before first, where the unsigned subtraction would wrap.
            // With first 1000, last 5000 and reached 2000, the share is 1000 / 4000 = 0.25.
            std::uint64_t reached = first;
            sd_journal_get_realtime_usec(j, &reached);
            progress(static_cast<double>(reached - std::min(reached, first)) / span,
                     counts.entries);
        }
    }
    // 0 means the end of the journal, a negative value an error. Entries handed over before the
    // error stay delivered and counted.
    if (next < 0) {
        counts.problems.push_back(
            {"the journal", std::string("reading stopped early: ") + std::strerror(-next)});
    }
    return counts;
}

}  // namespace tarnweld::report
