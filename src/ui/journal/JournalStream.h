#pragma once

#include <string_view>

namespace tarnweld::ui {

// Whether this descriptor is the stream that a JOURNAL_STREAM value names: the device and inode
// numbers of the stream, in decimal, as "DEVICE:INODE". The variable is inherited, so only the
// descriptor itself can confirm it.
bool IsJournalStream(std::string_view journalStream, int fd);

// Whether standard output is the journal, as systemd tells a service in JOURNAL_STREAM.
bool StandardOutputIsJournal();

}  // namespace tarnweld::ui
