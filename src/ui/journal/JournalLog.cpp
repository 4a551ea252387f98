#include "ui/journal/JournalLog.h"

#include <utility>

#include "ui/journal/JournalEntry.h"

namespace tarnweld::ui {

JournalLog::JournalLog(std::unique_ptr<Journal> destination, std::ostream& complaintsTo)
    : journal(std::move(destination)), complaints(complaintsTo) {}

void JournalLog::CheckReachable() {
    if (const std::error_code unreachable = journal->Probe()) {
        Tell(unreachable);
    }
}

bool JournalLog::Send(std::string_view text, const TextFields& fields) {
    const std::error_code failed = journal->Send(JournalEntry(text, fields));
    if (failed) {
        Tell(failed);
    }
    return !failed;
}

void JournalLog::Tell(std::error_code why) {
    if (told) {
        return;
    }
    told = true;
    complaints << "tarnweld: the journal cannot be reached (" << why.message()
               << "): the log lines it does not take go to standard output\n";
    complaints.flush();
}

}  // namespace tarnweld::ui
