#pragma once

#include <functional>
#include <memory>
#include <string_view>

#include "ui/Backend.h"
#include "ui/StopRequests.h"

namespace tarnweld::ui {

// The program as a service: the dialog runs with no view at all, since a service has no
// desktop; its panes keep their texts, and what reaches anyone goes through the event log
// beside it, its notices included. A request to stop is its close box.
class ServiceBackend final : public Backend {
public:
    // Watching is called once the dialog has begun to watch; tell with each of the program's
    // words about its own state, which a window would show.
    ServiceBackend(StopRequests& stopRequests, std::function<void()> watching,
                   std::function<void(std::string_view)> tell);

    // Nobody would see it: a service cannot show a box.
    void MessageBox(std::string_view, std::string_view) override {}
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;

private:
    StopRequests& stop;
    std::function<void()> onRunning;
    std::function<void(std::string_view)> notices;
};

}  // namespace tarnweld::ui
