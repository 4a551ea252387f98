#pragma once

#include <cstddef>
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
    // equal without regard to letter case. Every system takes A to Z for a to z: a name of
    // ASCII alone, as nearly every name is, is keyed here in one pass; the system keys the rest.
    void CaselessKey(std::string_view name, std::string& key) const {
        key.resize(name.size());
        unsigned char seen = 0;
        for (std::size_t index = 0; index < name.size(); ++index) {
            const char c = name[index];
            seen |= static_cast<unsigned char>(c);
            key[index] = c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c;
        }
        if (seen >= 0x80) {
            CaselessKeyBeyondAscii(name, key);
        }
    }

    // The name as the system's own list of processes shows it where that list cuts names
    // short, as Linux's ps -e does; empty where it shows the name whole.
    virtual std::string_view CutName(std::string_view) const { return {}; }

protected:
    // For a name with bytes beyond ASCII; key holds it with A to Z made a to z. A name equal to
    // one of ASCII alone must be given that one's key.
    virtual void CaselessKeyBeyondAscii(std::string_view name, std::string& key) const = 0;
};

}  // namespace tarnweld::platform
