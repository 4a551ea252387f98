#pragma once

#include <string>

namespace tarnweld::report {

// Writes text to path as a new file beside it, then renames that over path: a reader sees the
// old file or the new one whole, and a symbolic link at path is replaced, never followed. The
// file gets the mode a new file gets (0666 less the umask). False when any step fails, with
// nothing left behind.
bool WriteReplacing(const std::string& path, const std::string& text);

}  // namespace tarnweld::report
