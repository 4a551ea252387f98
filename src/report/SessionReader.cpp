/*
 * Puts an entry through the filter before the builder sees it; a Watch entry is narrowed as a copy
 * first.
 */
#include "report/SessionReader.h"

namespace tarnweld::report {

void AddFiltered(SessionBuilder& builder, EntryFilter& filter, const Entry& entry) {
    if (!filter.Passes(entry)) {
        return;
    }
    if (entry.kind != EntryKind::Watch) {
        builder.Add(entry);
        return;
    }
    Entry narrowed = entry;
    filter.Narrow(narrowed);
    builder.Add(narrowed);
}

}  // namespace tarnweld::report
