#pragma once

#include <vector>

#include "ui/terminal/Key.h"

namespace tarnweld::ui {

// Curses hands out an Escape and then the bytes of any key sequence that the terminal's
// description lacks, as when TERM names another terminal; taken as typed, such a key would
// end the dialog. Within one batch of keys, an Escape followed by a character is a sequence:
// the common cursor and editing keys are recognised, anything else (an Alt chord, an unknown
// key) becomes KeyName::Other. Any other Escape stays an Escape.
std::vector<Key> JoinEscapeSequences(const std::vector<Key>& keys);

// Whether the keys end within a sequence that has begun (an Escape, "ESC [" with or without
// parameters, "ESC O"): a batch cut there would turn the rest of a key into an Escape.
bool EndsInsideASequence(const std::vector<Key>& keys);

}  // namespace tarnweld::ui
