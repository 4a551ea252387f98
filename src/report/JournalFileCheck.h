#pragma once

#include <optional>
#include <string>
#include <vector>

namespace tarnweld::report {

// The journal files of a folder, as the journal's library finds them: those in it and in its
// folders one level down (one per machine), active and archived. Nullopt and the reason in
// error when the folder cannot be read.
std::optional<std::vector<std::string>> JournalFilesIn(const std::string& directory,
                                                       std::string& error);

// Why a journal file cannot be read whole: it cannot be opened, is not a journal file, is
// shorter than its header says, or fewer entries can be read than it holds.
struct JournalFileFault {
    std::string reason;
    bool readInPart = false;  // what can be read of it is still worth reading
};

// Nullopt when the file reads whole.
std::optional<JournalFileFault> CheckJournalFile(const std::string& path);

}  // namespace tarnweld::report
