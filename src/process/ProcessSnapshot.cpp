/*
 * Appends each reported process as an owned copy, so its name outlives the view passed in.
 */
#include "process/ProcessSnapshot.h"

#include <memory>
#include <string>

namespace tarnweld {

bool CProcessSnapshot::OnProcessFound(std::string_view name, std::uint32_t pid) {
    processes.Append(std::make_unique<ProcessEntry>(ProcessEntry{std::string(name), pid}));
    return true;
}

}  // namespace tarnweld
