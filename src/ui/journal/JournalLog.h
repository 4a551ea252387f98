#pragma once

#include <memory>
#include <ostream>
#include <string_view>
#include <system_error>

#include "ui/TextFields.h"
#include "ui/journal/Journal.h"

namespace tarnweld::ui {

// The journal as the road of the log: each text added goes there as one entry with its fields.
// The first time the journal cannot be reached is told on complaints; later failures are not,
// so that a journal that stays away does not flood them.
class JournalLog {
public:
    JournalLog(std::unique_ptr<Journal> destination, std::ostream& complaintsTo);

    // Tells now when the journal cannot be reached now.
    void CheckReachable();
    // True when the journal took the text.
    bool Send(std::string_view text, const TextFields& fields);

private:
    void Tell(std::error_code why);

    std::unique_ptr<Journal> journal;
    std::ostream& complaints;
    bool told = false;
};

}  // namespace tarnweld::ui
