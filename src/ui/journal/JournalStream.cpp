/*
 * Tells whether standard output is connected to the journal, by comparing the device and inode
 * numbers in JOURNAL_STREAM with those of the open descriptor.
 */
#include "ui/journal/JournalStream.h"

#include <sys/stat.h>
#include <unistd.h>

#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <optional>

namespace tarnweld::ui {

namespace {

// Digits only: no sign, no blanks, nothing after them.
std::optional<std::uint64_t> Decimal(std::string_view text) {
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The parse must use up the whole text: "12a" stops at the "a" and is refused, as is a number
    // too large for 64 bits.
    if (text.empty() || error != std::errc() || end != text.data() + text.size()) {
        return std::nullopt;
    }
    return value;
}

}  // namespace

bool IsJournalStream(std::string_view journalStream, int fd) {
    const std::size_t colon = journalStream.find(':');
    if (colon == std::string_view::npos) {
        return false;
    }
    const auto device = Decimal(journalStream.substr(0, colon));
    const auto inode = Decimal(journalStream.substr(colon + 1));
    // The numbers are checked before they are read, and a descriptor fstat refuses counts as no
    // journal.
    struct stat stream {};
    return device && inode && fstat(fd, &stream) == 0 &&
           static_cast<std::uint64_t>(stream.st_dev) == *device &&
           static_cast<std::uint64_t>(stream.st_ino) == *inode;
}

bool StandardOutputIsJournal() {
    // The variable alone proves nothing: a process inherits it even when its output was redirected
    // elsewhere.
    const char* journalStream = std::getenv("JOURNAL_STREAM");
    return journalStream != nullptr && IsJournalStream(journalStream, STDOUT_FILENO);
}

}  // namespace tarnweld::ui
