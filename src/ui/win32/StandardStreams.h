#pragma once

#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

enum class StandardStream { Output, Error };

// Writing to the process's standard output or error handle with WriteFile. A handle that is not
// there (a Windows program started without one) or a pipe whose reader went away is gone; other
// errors, such as a full disk, are failing.
LogOutput::Sink StandardHandleSink(StandardStream stream);

// Whether the handle is a console, where control characters are shown as escapes.
bool IsConsole(StandardStream stream);

}  // namespace tarnweld::ui
