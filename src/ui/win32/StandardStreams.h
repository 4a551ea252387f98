#pragma once

#include <functional>
#include <string_view>

#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

enum class StandardStream { Output, Error };

// Writing to the process's standard output or error handle with WriteFile. A handle that is not
// there (a Windows program started without one) or a pipe whose reader went away is gone; other
// errors, such as a full disk, are failing.
LogOutput::Sink StandardHandleSink(StandardStream stream);

// Whether the handle is a console, where control characters are shown as escapes.
bool IsConsole(StandardStream stream);

// Whether the handle was redirected to a file, a pipe or a device other than a console: a
// window program started from Explorer, a shortcut or a console without redirection has no
// such handle, and what it writes there reaches nobody.
bool IsRedirected(StandardStream stream);

// WriteConsoleW's form: the characters given, how many were written.
using ConsoleWriteFunction =
    std::function<bool(const wchar_t* text, unsigned long length, unsigned long* written)>;

// Writes UTF-8 text to a console in its characters, calling write again for what a call left
// over. A failure after part of the text went out counts that part as written.
WriteOutcome WriteConsoleWhole(std::string_view text, const ConsoleWriteFunction& write);

}  // namespace tarnweld::ui
