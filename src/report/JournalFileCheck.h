#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace tarnweld::report {

// The journal files of a folder, as the journal's library finds them: those in it and in its
// folders one level down (one per machine), active and archived. Nullopt and the reason in
// error when the folder cannot be read.
std::optional<std::vector<std::string>> JournalFilesIn(const std::string& directory,
                                                       std::string& error);

// Why a journal file cannot be read whole: it cannot be opened, is not a journal file, is
// shorter than its header says, or its objects are damaged: of no known kind or size, with a
// reference that leads to no object, a field whose hash is not that of its bytes, entries out
// of sequence or fewer than the header counts.
struct JournalFileFault {
    std::string reason;
    bool readInPart = false;  // what can be read of it is still worth reading
};

// What of a file is checked: all of it, or all but the index by which the journal's library
// looks a value up (the data hash table, most of a collector's file and mostly empty), which a
// reader that finds the values it needs through their field does not use.
enum class JournalCheck { Whole, WithoutValueIndex };

// Nullopt when the file reads whole.
std::optional<JournalFileFault> CheckJournalFile(const std::string& path);
// The same for the file at path mapped whole, as bytes.
std::optional<JournalFileFault> CheckJournalBytes(const std::string& path, std::string_view bytes,
                                                  JournalCheck scope);

}  // namespace tarnweld::report
