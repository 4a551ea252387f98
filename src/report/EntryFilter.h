#pragma once

#include <cstdint>
#include <vector>

#include "report/Entry.h"
#include "report/NameFilter.h"

namespace tarnweld::report {

// The computers and programs asked for, applied to entries: an entry of another computer, or
// of an instance of another program, is left out; a watch entry keeps only the names asked
// for. Each name is decided once.
class EntryFilter {
public:
    EntryFilter(NameFilter computers, NameFilter programs, const ReportNames& names);

    // Whether the entry is of a computer and program asked for; Narrow leaves out of a watch
    // entry the names not asked for.
    bool Passes(const Entry& entry);
    void Narrow(Entry& entry);

private:
    static bool Decide(const NameFilter& filter, const NameTable& table, NameId id,
                       std::vector<std::int8_t>& decided);

    NameFilter computerFilter;
    NameFilter programFilter;
    const ReportNames& tables;
    std::vector<std::int8_t> computersDecided;
    std::vector<std::int8_t> programsDecided;
};

}  // namespace tarnweld::report
