// A journal file as tarnweld-report reads it in its own format: any bytes, from any writer.

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "Require.h"
#include "events/EventModel.h"
#include "report/JournalFile.h"
#include "report/JournalFileCheck.h"

namespace tarnweld::fuzz {
namespace {

bool Inside(std::string_view part, std::string_view whole) {
    return part.data() >= whole.data() && part.data() + part.size() <= whole.data() + whole.size();
}

}  // namespace
}  // namespace tarnweld::fuzz

// The input is the file whole: it is checked as the reader checks a file (no such path exists
// for the journal's library to open, the last step), and every entry found through the event
// field is read as the reader reads it, each of its fields in place or decompressed.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace tarnweld;
    using namespace tarnweld::events;
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    for (const auto scope :
         {report::JournalCheck::Whole, report::JournalCheck::WithoutValueIndex}) {
        const auto fault = report::CheckJournalBytes("/nonexistent/fuzzed.journal", bytes, scope);
        fuzz::Require(fault.has_value() && !fault->reason.empty(),
                      "each file found wanting says why");
    }
    const report::JournalFile file(bytes);
    const std::vector<std::string_view> events = {kStartEvent,      kStopEvent,      kWatchEvent,
                                                  kCheckpointEvent, kUnwatchedEvent, kEndEvent};
    const auto entries = file.EntriesWith(kEventField, events);
    fuzz::Require(entries.size() <= size / 4, "no entry is found twice");
    std::string buffer;
    for (const std::uint64_t offset : entries) {
        const auto head = file.Entry(offset);
        if (!head) {
            continue;
        }
        fuzz::Require(head->items <= size, "an entry's items lie within the file");
        for (std::uint64_t item = 0; item < head->items; ++item) {
            const auto field = file.Data(file.Item(offset, item), 4096, buffer);
            fuzz::Require(!field || fuzz::Inside(*field, bytes) ||
                              (field->data() == buffer.data() && field->size() <= 4096),
                          "a field is read in place or decompressed, within its bound");
        }
    }
    return 0;
}
