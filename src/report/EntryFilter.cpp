/*
 * Applies the computer and program filters to entries through interned name ids. Passes and Narrow
 * both go through Decide, which remembers each verdict by id, and they share the verdicts on
 * programs. The name tables are held by reference and must outlive the filter.
 */
#include "report/EntryFilter.h"

#include <algorithm>
#include <utility>

namespace tarnweld::report {

EntryFilter::EntryFilter(NameFilter computers, NameFilter programs, const ReportNames& names)
    : computerFilter(std::move(computers)), programFilter(std::move(programs)), tables(names) {}

bool EntryFilter::Decide(const NameFilter& filter, const NameTable& table, NameId id,
                         std::vector<std::int8_t>& decided) {
    // Names interned since the last growth start at -1, undecided; earlier verdicts of 0 or 1
    // stay.
    if (id >= decided.size()) {
        decided.resize(table.Size(), -1);
    }
    if (decided[id] < 0) {
        decided[id] = filter.Passes(table.Name(id)) ? 1 : 0;
    }
    return decided[id] == 1;
}

bool EntryFilter::Passes(const Entry& entry) {
    if (!Decide(computerFilter, tables.computers, entry.computer, computersDecided)) {
        return false;
    }
    switch (entry.kind) {
        case EntryKind::Start:
        case EntryKind::Stop:
        case EntryKind::Unwatched:
            return Decide(programFilter, tables.programs, entry.program, programsDecided);
        case EntryKind::Watch:
        case EntryKind::Checkpoint:
        case EntryKind::End:
            break;
    }
    return true;
}

void EntryFilter::Narrow(Entry& entry) {
    // The list may end up empty; the entry itself remains.
    std::erase_if(entry.watched, [this](NameId name) {
        return !Decide(programFilter, tables.programs, name, programsDecided);
    });
}

}  // namespace tarnweld::report
