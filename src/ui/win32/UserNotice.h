#pragma once

#include <string_view>

#include "ui/eventlog/EventLog.h"

namespace tarnweld::ui {

// A window program has standard output and error only where they were redirected: started from
// Explorer, a shortcut or a console without redirection, what it writes there reaches nobody.
// Here and in ShowAnswer, each text goes where its reader is. The answer to --help or
// --version goes to a redirected standard output, else to the console the program was started
// from, else into a message box.

// Why the program cannot go on as asked: on a redirected standard error, else in a message box.
void TellFailure(std::string_view text);

// Why the program cannot go on where neither standard output nor error reaches anyone, as
// from the Run key at each logon: a warning in the event log where the installer registered
// its source, so that one place holds it for every user; else in a message box.
void TellWithoutStandardHandles(std::string_view text, EventLog& eventLog);

}  // namespace tarnweld::ui
