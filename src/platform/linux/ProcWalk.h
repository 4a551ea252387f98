#pragma once

#include <string>
#include <string_view>

#include "platform/ProcessSource.h"
#include "platform/linux/SmallFile.h"

namespace tarnweld::linux_platform {

// The processes of the proc file system: every numeric directory of its root is one, named by
// the command name of its stat file, or by the full name where the kernel cut it at 15
// characters, read from a running thread where the first one has ended. A process that has
// ended (a zombie not yet reaped included), that ends during the walk, or whose stat cannot be
// read, is left out.
class ProcWalk : public platform::ProcessSource {
public:
    explicit ProcWalk(std::string procRoot = "/proc");

    bool UseProcessStatusApi() const override { return false; }
    bool LoadProcessLibraries() override { return true; }
    void ReleaseProcessLibraries() override {}
    // False only when the root itself cannot be opened or read.
    bool EnumerateProcesses(platform::ProcessVisitor& visitor) override;
    // The command name as the kernel keeps it, and as ps -e and pgrep show it: a name longer
    // than that was completed from its first 15 bytes.
    std::string_view CutName(std::string_view name) const override;

protected:
    // Command names are bytes, nearly always UTF-8: letters of every script fold alike.
    void CaselessKeyBeyondAscii(std::string_view name, std::string& key) const override;

private:
    std::string procRoot;
    // Kept from walk to walk, so that a walk allocates only when a file outgrows its buffer.
    SmallFileReader statReader;
    // A thread's stat and the command line, for completing a cut name.
    SmallFileReader completionReader{0};
};

}  // namespace tarnweld::linux_platform
