#pragma once

#include <string>
#include <string_view>

namespace tarnweld::ui {

// A text laid out for a fixed-width terminal, as a message box shows it: the box wraps its own
// lines, so the lines of a sentence that a paragraph wraps become one, and each item of a list
// ("  NAME  what it is", with its indented lines after it) one line with a tab after its name.
// Paragraphs stay apart; the last line feed goes.
std::string LaidOutForABox(std::string_view text);

}  // namespace tarnweld::ui
