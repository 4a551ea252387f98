#pragma once

#include <cstdint>
#include <string_view>

#include "platform/ProcessSource.h"

namespace tarnweld {

// Walks the running processes through the interface the system offers and hands each to
// OnProcessFound, which a derived class overrides to keep what it needs.
class CProcessEnumerator : public platform::ProcessVisitor {
public:
    explicit CProcessEnumerator(platform::ProcessSource& source);
    CProcessEnumerator(const CProcessEnumerator&) = delete;
    CProcessEnumerator& operator=(const CProcessEnumerator&) = delete;
    virtual ~CProcessEnumerator();

    // Called once per process in the order the system reports them; false ends the walk.
    bool OnProcessFound(std::string_view name, std::uint32_t pid) override;

    bool LoadProcessLibraries();
    // False when the walk itself failed; the processes found before the failure stay reported.
    bool EnumerateProcesses();

    // Which of the system's two interfaces the walk takes, from the version test; kept as part
    // of the enumerator's interface, as the walk itself asks its source.
    const bool useProcessStatusApi;

private:
    platform::ProcessSource& source;
    bool librariesRequested = false;
};

}  // namespace tarnweld
