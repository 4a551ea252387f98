#pragma once

#include <cstdint>
#include <string_view>

#include "process/ProcessEntry.h"
#include "process/ProcessEnumerator.h"
#include "process/ProcessList.h"

namespace tarnweld {

// The running processes of one moment, in the order the system reported them.
class CProcessSnapshot : public CProcessEnumerator {
public:
    using CProcessEnumerator::CProcessEnumerator;

    // Keeps a copy of every process and never ends the walk early.
    bool OnProcessFound(std::string_view name, std::uint32_t pid) override;

    CProcessList<ProcessEntry>& Processes() { return processes; }
    const CProcessList<ProcessEntry>& Processes() const { return processes; }

private:
    CProcessList<ProcessEntry> processes;
};

}  // namespace tarnweld
