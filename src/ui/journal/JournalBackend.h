#pragma once

#include <memory>
#include <string_view>

#include "ui/Backend.h"
#include "ui/journal/Journal.h"
#include "ui/journal/JournalLog.h"
#include "ui/stream/StreamBackend.h"

namespace tarnweld::ui {

// The stream front-end with the journal in front of its log: each text added to the log goes
// to the journal as one entry with its fields, and to the stream only when the journal cannot
// be reached, which is told once on the stream's error output, queued like every complaint.
// The usage box, the timers and the requests to stop are the stream's.
class JournalBackend final : public Backend {
public:
    JournalBackend(std::unique_ptr<Journal> journal, std::unique_ptr<StreamBackend> streamBackend);

    void MessageBox(std::string_view text, std::string_view caption) override;
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;
    // The stream's status, a failure too when lines the journal did not take were dropped.
    int Finish() override;

private:
    std::unique_ptr<StreamBackend> stream;
    JournalLog log;
};

}  // namespace tarnweld::ui
