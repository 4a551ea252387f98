#pragma once

#include <string>
#include <string_view>

namespace tarnweld::text {

// Text from outside the program (a process or computer name, a mount point, an environment
// value) made safe for a log line, a tool tip or a message: valid UTF-8 stays as it is, but
// every byte of a control character (C0, DEL, C1), of a control that reorders or breaks text,
// of a character that shows nothing, of the backslash that begins an escape, and every byte
// that is not part of valid UTF-8 becomes "\xNN". Such a name can then neither split a line,
// shift a column, spoof what a line says, pass for another name's escapes nor command a
// terminal.
std::string EscapedText(std::string_view text);

}  // namespace tarnweld::text
