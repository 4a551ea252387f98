#pragma once

#include <string_view>

namespace tarnweld::ui {

// A window program has standard output and error only where they were redirected: started from
// Explorer, a shortcut or a console without redirection, what it writes there reaches nobody.
// Here and in ShowAnswer, each text goes where its reader is. The answer to --help or
// --version goes to a redirected standard output, else to the console the program was started
// from, else into a message box.

// Why the program cannot go on as asked: on a redirected standard error, else in a message box.
void TellFailure(std::string_view text);

}  // namespace tarnweld::ui
