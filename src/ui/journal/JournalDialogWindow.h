#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/DialogTemplate.h"
#include "ui/journal/JournalLog.h"

namespace tarnweld::ui {

class JournalPane;

// A dialog window of the stream with the journal in front of its log: the log sends what is
// added to it to the journal and hands the stream only what the journal does not take.
// Everything else is the stream window's.
class JournalDialogWindow final : public DialogWindow {
public:
    JournalDialogWindow(std::unique_ptr<DialogWindow> streamWindow, const DialogTemplate& dialog,
                        JournalLog& journal);
    ~JournalDialogWindow() override;

    PaneWindow* Control(int id) override;
    std::string GetCaption() const override { return stream->GetCaption(); }
    void SetCaption(std::string_view caption) override { stream->SetCaption(caption); }
    void SetIcon(IconSize size) override { stream->SetIcon(size); }
    void ShowNotice(std::string_view notice) override { stream->ShowNotice(notice); }
    bool SetTimer(unsigned id, unsigned milliseconds) override {
        return stream->SetTimer(id, milliseconds);
    }
    void KillTimer(unsigned id) override { stream->KillTimer(id); }
    int RunModal(DialogEvents& events) override { return stream->RunModal(events); }
    void EndDialog(int result) override { stream->EndDialog(result); }

private:
    std::unique_ptr<DialogWindow> stream;
    // Null when the dialog has no log. Goes before the stream, to which it hands what the
    // journal did not take as it goes.
    std::unique_ptr<JournalPane> log;
};

}  // namespace tarnweld::ui
