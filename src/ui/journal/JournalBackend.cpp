#include "ui/journal/JournalBackend.h"

#include <cstdlib>
#include <utility>

#include "ui/journal/JournalDialogWindow.h"

namespace tarnweld::ui {

// A journal that is away from the start is told at once, not at the first event.
JournalBackend::JournalBackend(std::unique_ptr<Journal> journal,
                               std::unique_ptr<StreamBackend> streamBackend)
    : stream(std::move(streamBackend)),
      log(std::move(journal), [this](std::string_view line) { stream->Complain(line); }) {
    log.CheckReachable();
}

void JournalBackend::MessageBox(std::string_view text, std::string_view caption) {
    stream->MessageBox(text, caption);
}

std::unique_ptr<DialogWindow> JournalBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    std::unique_ptr<DialogWindow> streamWindow = stream->CreateDialogWindow(dialog);
    if (!streamWindow) {
        return nullptr;
    }
    return std::make_unique<JournalDialogWindow>(std::move(streamWindow), dialog, log);
}

// What the journal did not take goes to the stream before the stream finishes.
int JournalBackend::Finish() {
    log.Stop();
    const int status = stream->Finish();
    return log.LostTexts() ? EXIT_FAILURE : status;
}

}  // namespace tarnweld::ui
