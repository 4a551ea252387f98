#include "ui/journal/JournalEntry.h"

namespace tarnweld::ui {

std::vector<std::string> JournalEntry(std::string_view text, const TextFields& fields) {
    if (text.ends_with('\n')) {
        text.remove_suffix(1);
    }
    std::vector<std::string> entry{"MESSAGE=" + std::string(text), "PRIORITY=6",
                                   "SYSLOG_IDENTIFIER=tarnweld"};
    for (const TextField& field : fields) {
        entry.push_back(field.name + '=' + field.value);
    }
    return entry;
}

}  // namespace tarnweld::ui
