#include "report/JournalFileReader.h"

#include <algorithm>
#include <charconv>
#include <cstdio>
#include <deque>
#include <optional>
#include <unordered_map>

#include "events/EventModel.h"
#include "report/EntryText.h"
#include "report/JournalFile.h"
#include "report/JournalFileCheck.h"
#include "text/EscapedText.h"

namespace tarnweld::report {
namespace {

using namespace events;

constexpr std::size_t kProgressEvery = 4096;
// A compressed value is read whole up to this; a longer one is taken for damage, so that a
// forged file cannot make the reader allocate what it claims.
constexpr std::size_t kLongestValue = 1 << 20;
// Enough of a compressed field to find its name.
constexpr std::size_t kNamePrefix = 64;

// What a data object holds for the report, once a file: which field, and its value.
struct Decoded {
    FieldIndex field = kOtherField;
    std::string_view value;
};

// The data objects of one file already decoded, by offset, in slots that each keep the last
// one decoded there: a slot is found without searching, whatever offsets a file holds, and an
// entry's own values, which lie just before it in the file, fall in slots side by side. What
// costs more to decode again (a value decompressed, an object that cannot be read) is kept.
class DataCache {
public:
    explicit DataCache(const JournalFile& opened) : file(opened) {}

    Decoded Get(std::uint64_t offset) {
        if (slots.empty()) {
            slots.resize(kSlots);
        }
        Slot& slot = slots[offset / 8 % kSlots];
        if (slot.offset != offset) {
            slot = {offset, Decode(offset)};
        }
        return slot.decoded;
    }

    void Clear() {
        std::vector<Slot>().swap(slots);
        std::unordered_map<std::uint64_t, Decoded>().swap(kept);
        values.clear();
    }

private:
    static constexpr std::size_t kSlots = std::size_t{1} << 12;

    struct Slot {
        std::uint64_t offset = 0;  // no object begins at 0
        Decoded decoded;
    };

    static Decoded Named(std::string_view data) {
        const std::size_t equals = data.find('=');
        if (equals == std::string_view::npos) {
            return {};
        }
        return {FieldNamed(data.substr(0, equals)), data.substr(equals + 1)};
    }

    Decoded Decode(std::uint64_t offset) {
        if (!kept.empty()) {
            if (const auto found = kept.find(offset); found != kept.end()) {
                return found->second;
            }
        }
        const auto data = file.Data(offset, kNamePrefix, buffer);
        if (data && data->data() != buffer.data()) {
            return Named(*data);  // in place
        }
        return kept.emplace(offset, data ? Decompressed(offset, Named(*data)) : Decoded{})
            .first->second;
    }

    // A compressed value the report reads: whole.
    Decoded Decompressed(std::uint64_t offset, const Decoded& prefix) {
        if (prefix.field == kOtherField) {
            return {};
        }
        std::string& whole = values.emplace_back();
        const auto full = file.Data(offset, kLongestValue + 1, whole);
        if (!full || full->size() > kLongestValue) {
            values.pop_back();
            return {};
        }
        return Named(*full);
    }

    const JournalFile& file;
    std::vector<Slot> slots;
    std::string buffer;
    std::unordered_map<std::uint64_t, Decoded> kept;
    std::deque<std::string> values;  // stays where it is as more are added
};

// The journal's cursor of an entry: the source's sequence, the entry's number, boot, times and
// the hash of its fields, in lower-case hexadecimal.
std::string Hex128(const Id128& id) {
    constexpr char kDigits[] = "0123456789abcdef";
    std::string hex;
    for (const std::uint8_t byte : id) {
        hex += kDigits[byte >> 4];
        hex += kDigits[byte & 15U];
    }
    return hex;
}

std::string CursorOf(const Id128& seqnumId, const JournalFile::EntryHead& head) {
    char numbers[128];
    std::snprintf(numbers, sizeof numbers, ";m=%llx;t=%llx;x=%llx",
                  static_cast<unsigned long long>(head.origin.monotonic),
                  static_cast<unsigned long long>(head.origin.realtime),
                  static_cast<unsigned long long>(head.xorHash));
    char seqnum[32];
    std::snprintf(seqnum, sizeof seqnum, ";i=%llx", static_cast<unsigned long long>(head.seqnum));
    return "s=" + Hex128(seqnumId) + seqnum + ";b=" + Hex128(head.origin.bootId) + numbers;
}

// A cursor read back: where to resume. Text that is no cursor resumes nowhere, as the journal's
// library takes it: from the start.
struct Cursor {
    Id128 seqnumId{};
    std::uint64_t seqnum = 0;
    std::uint64_t realtime = 0;
    std::string text;
};

std::optional<Id128> ParseHex128(std::string_view hex) {
    Id128 id{};
    if (hex.size() != 32) {
        return std::nullopt;
    }
    for (std::size_t i = 0; i < id.size(); ++i) {
        const auto [end, failure] =
            std::from_chars(hex.data() + 2 * i, hex.data() + 2 * i + 2, id[i], 16);
        if (failure != std::errc() || end != hex.data() + 2 * i + 2) {
            return std::nullopt;
        }
    }
    return id;
}

std::optional<Cursor> ParseCursor(std::string_view text) {
    Cursor cursor;
    cursor.text = text;
    bool located = false;
    while (!text.empty()) {
        const std::size_t end = std::min(text.find(';'), text.size());
        const std::string_view item = text.substr(0, end);
        text.remove_prefix(std::min(end + 1, text.size()));
        if (item.size() < 2 || item[1] != '=') {
            return std::nullopt;
        }
        const std::string_view value = item.substr(2);
        std::uint64_t number = 0;
        const auto [at, failure] =
            std::from_chars(value.data(), value.data() + value.size(), number, 16);
        const bool isNumber = failure == std::errc() && at == value.data() + value.size();
        switch (item[0]) {
            case 's':
                if (const auto id = ParseHex128(value)) {
                    cursor.seqnumId = *id;
                } else {
                    return std::nullopt;
                }
                break;
            case 'i':
                cursor.seqnum = number;
                located = located || isNumber;
                break;
            case 't':
                cursor.realtime = number;
                located = located || isNumber;
                break;
            default:
                break;
        }
    }
    return located ? std::optional(std::move(cursor)) : std::nullopt;
}

// Whether an entry comes after the cursor's: by number in the cursor's own sequence, else by
// the time the journal took it in. The cursor's own entry, still there, is passed over; another
// that took its number is not.
bool After(const Cursor& cursor, const Id128& seqnumId, const JournalFile::EntryHead& head) {
    if (cursor.seqnumId == seqnumId) {
        return head.seqnum > cursor.seqnum ||
               (head.seqnum == cursor.seqnum && CursorOf(seqnumId, head) != cursor.text);
    }
    return head.origin.realtime > cursor.realtime;
}

// One file's entries of the monitor, in the file's order.
struct FileEntries {
    JournalFile file;
    std::vector<std::uint64_t> offsets;
    std::size_t next = 0;
    std::optional<JournalFile::EntryHead> head;
    DataCache cache;

    FileEntries(JournalFile opened, std::vector<std::uint64_t> found)
        : file(std::move(opened)), offsets(std::move(found)), cache(file) {}
    FileEntries(FileEntries&&) = delete;

    // To the next entry that can be read, or false at the end, where what was decoded of the
    // file is let go: a source's files are read one after the other.
    bool Advance() {
        head.reset();
        while (!head && next < offsets.size()) {
            head = file.Entry(offsets[next++]);
        }
        if (!head) {
            cache.Clear();
        }
        return head.has_value();
    }
    std::uint64_t Offset() const { return offsets[next - 1]; }
};

const std::vector<std::string_view>& Events() {
    static const std::vector<std::string_view> events = {
        kStartEvent, kStopEvent, kWatchEvent, kCheckpointEvent, kUnwatchedEvent, kEndEvent};
    return events;
}

}  // namespace

ReadCounts JournalFileReader::Read(ReportNames& names, const EntrySink& entries,
                                   const ProgressSink& progress) {
    ReadCounts counts;
    std::deque<FileEntries> files;  // stays where it is as more are added
    std::size_t total = 0;
    for (const std::string& path : paths) {
        std::string error;
        auto opened = JournalFile::Open(path, error);
        if (!opened) {
            counts.problems.push_back({text::EscapedText(path), error});
            continue;
        }
        const auto fault =
            CheckJournalBytes(path, opened->Bytes(), JournalCheck::WithoutValueIndex);
        if (fault || !opened->HeaderFault().empty()) {
            counts.problems.push_back(
                {text::EscapedText(path), fault ? fault->reason : opened->HeaderFault()});
        }
        if (fault && !fault->readInPart) {
            continue;
        }
        auto offsets = opened->EntriesWith(kEventField, Events());
        total += offsets.size();
        FileEntries& added = files.emplace_back(std::move(*opened), std::move(offsets));
        added.Advance();
    }
    const auto resume = resumeAfter.empty() ? std::nullopt : ParseCursor(resumeAfter);
    lastCursor = resumeAfter;
    EntryText text;
    std::optional<std::pair<Id128, JournalFile::EntryHead>> last;
    std::uint64_t lastSeqnum = 0;
    std::size_t stepped = 0;
    for (;;) {
        // The files of one source in the order of their entries' numbers; an entry in two of
        // them (a copy) is read once.
        FileEntries* first = nullptr;
        for (FileEntries& file : files) {
            if (file.head && (!first || file.head->seqnum < first->head->seqnum)) {
                first = &file;
            }
        }
        if (first == nullptr) {
            break;
        }
        const JournalFile::EntryHead head = *first->head;
        const std::uint64_t offset = first->Offset();
        first->Advance();
        if (++stepped % kProgressEvery == 0) {
            progress(
                static_cast<double>(stepped) / static_cast<double>(std::max<std::size_t>(total, 1)),
                counts.entries);
        }
        if ((counts.entries > 0 && head.seqnum == lastSeqnum) ||
            (resume && !After(*resume, first->file.SeqnumId(), head))) {
            continue;
        }
        lastSeqnum = head.seqnum;
        ++counts.entries;
        last.emplace(first->file.SeqnumId(), head);
        text.Clear();
        for (std::uint64_t item = 0; item < head.items; ++item) {
            const std::uint64_t data = first->file.Item(offset, item);
            if (data != 0) {
                const Decoded decoded = first->cache.Get(data);
                text.Set(decoded.field, decoded.value);
            }
        }
        if (const auto distrust = senders.Distrust(text.Value(kTransport), text.Value(kExecutable),
                                                   text.Value(kSenderUid))) {
            ++counts.untrusted[*distrust];
            if (met) {
                met({EntryFate::Untrusted, head.origin, head.xorHash, *distrust, nullptr});
            }
            continue;
        }
        Entry entry;
        if (MakeEntry(text, head.origin, names, entry)) {
            entries(entry);
            if (met) {
                met({EntryFate::Used, entry.origin, head.xorHash, {}, &entry});
            }
        } else {
            ++counts.unusable;
            if (met) {
                met({EntryFate::Unusable, head.origin, head.xorHash, {}, nullptr});
            }
        }
    }
    if (last) {
        lastCursor = CursorOf(last->first, last->second);
    }
    progress(1.0, counts.entries);
    return counts;
}

}  // namespace tarnweld::report
