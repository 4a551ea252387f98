#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace tarnweld::platform {

// Receives the processes of one walk; returning false ends the walk early.
class ProcessVisitor {
public:
    virtual bool OnProcessFound(std::string_view name, std::uint32_t pid) = 0;

protected:
    ~ProcessVisitor() = default;
};

// The system's list of running processes. A port with two interfaces (Windows: tool help or,
// on old NT, the process-status library) answers the version test and loads its libraries here.
class ProcessSource {
public:
    virtual ~ProcessSource() = default;

    virtual bool UseProcessStatusApi() const = 0;
    virtual bool LoadProcessLibraries() = 0;
    virtual void ReleaseProcessLibraries() = 0;
    // False when the walk itself failed, as opposed to finding no process.
    virtual bool EnumerateProcesses(ProcessVisitor& visitor) = 0;
    // Replaces key with the text under which names are equal when this system takes them to be
    // equal without regard to letter case.
    virtual void CaselessKey(std::string_view name, std::string& key) const = 0;
};

}  // namespace tarnweld::platform
