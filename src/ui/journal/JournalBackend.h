#pragma once

#include <memory>
#include <ostream>
#include <string_view>

#include "ui/Backend.h"
#include "ui/journal/Journal.h"
#include "ui/journal/JournalLog.h"

namespace tarnweld::ui {

// The stream front-end with the journal in front of its log: each text added to the log goes
// to the journal as one entry with its fields, and to the stream only when the journal does not
// take it, which is told once on complaints. The usage box, the timers and the requests to stop
// are the stream's.
class JournalBackend final : public Backend {
public:
    JournalBackend(std::unique_ptr<Journal> journal, std::unique_ptr<Backend> streamBackend,
                   std::ostream& complaints);

    void MessageBox(std::string_view text, std::string_view caption) override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;
    int Finish() override { return stream->Finish(); }

private:
    JournalLog log;
    std::unique_ptr<Backend> stream;
};

}  // namespace tarnweld::ui
