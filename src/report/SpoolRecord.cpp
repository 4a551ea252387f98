/*
 * Ends a spool with one record followed by the offset where it begins, so that a reader finds it
 * from the spool's size alone.
 */
#include "report/SpoolRecord.h"

#include <sys/types.h>

namespace tarnweld::report {

bool AppendRecord(EntrySpool& spool, const std::string& record) {
    const off_t at = spool.Written();
    return spool.Append(record.data(), record.size()) && spool.Append(&at, sizeof at) &&
           spool.Flush();
}

std::optional<std::string> RecordOf(const EntrySpool& spool) {
    const auto size = spool.Size();
    off_t at = 0;
    // With a size of 100 and an 8-byte offset, at must lie from 0 to 92, where 92 means an empty
    // record.
    if (!size || *size < static_cast<off_t>(sizeof at) ||
        !spool.ReadAt(*size - static_cast<off_t>(sizeof at), &at, sizeof at) || at < 0 ||
        at > *size - static_cast<off_t>(sizeof at)) {
        return std::nullopt;
    }
    std::string bytes(static_cast<std::size_t>(*size - static_cast<off_t>(sizeof at) - at), '\0');
    if (!spool.ReadAt(at, bytes.data(), bytes.size())) {
        return std::nullopt;
    }
    return bytes;
}

}  // namespace tarnweld::report
