/*
 * Wraps the other front-end's windows so that their log also feeds one sink, which this backend
 * owns and must keep alive for them.
 */
#include "ui/eventlog/EventLogBackend.h"

#include <utility>

#include "ui/eventlog/EventLogDialogWindow.h"

namespace tarnweld::ui {

EventLogBackend::EventLogBackend(std::unique_ptr<EventLog> eventLog,
                                 std::unique_ptr<Backend> shownBy)
    : sink(std::move(eventLog)), shown(std::move(shownBy)) {}

std::unique_ptr<DialogWindow> EventLogBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    std::unique_ptr<DialogWindow> window = shown->CreateDialogWindow(dialog);
    // The wrapper forwards to its window unchecked, so null is passed on.
    if (!window) {
        return nullptr;
    }
    return std::make_unique<EventLogDialogWindow>(std::move(window), dialog, sink);
}

}  // namespace tarnweld::ui
