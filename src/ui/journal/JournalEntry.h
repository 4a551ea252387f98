#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "ui/TextFields.h"

namespace tarnweld::ui {

// The journal entry of one text added to the log: the text without its line end as the
// message, at the informational priority, under the program's name, then the text's own fields.
// An event without a text has a sentence of its own as the message.
std::vector<std::string> JournalEntry(std::string_view text, const TextFields& fields);

}  // namespace tarnweld::ui
