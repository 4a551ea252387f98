#pragma once

#include <memory>

#include "ui/DialogTemplate.h"
#include "ui/WrappingDialogWindow.h"
#include "ui/journal/JournalLog.h"

namespace tarnweld::ui {

class JournalPane;

// A dialog window of the stream with the journal in front of its log: the log sends what is
// added to it to the journal and hands the stream only what the journal does not take.
// Everything else is the stream window's.
class JournalDialogWindow final : public WrappingDialogWindow {
public:
    JournalDialogWindow(std::unique_ptr<DialogWindow> streamWindow, const DialogTemplate& dialog,
                        JournalLog& journal);
    ~JournalDialogWindow() override;

    PaneWindow* Control(int id) override;

private:
    // Null when the dialog has no log. Goes before the stream window, to which it hands what
    // the journal did not take as it goes.
    std::unique_ptr<JournalPane> log;
};

}  // namespace tarnweld::ui
