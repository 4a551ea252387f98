/*
 * Runs a dialog without a view: the template's controls become panes held in memory, and the time
 * between events is spent waiting for a stop request. The backend hands its callbacks to the
 * windows it creates, the running one to the first window only. A request that ends a wait reaches
 * the dialog as OnClose, on the waiting thread.
 */
#include "ui/service/ServiceBackend.h"

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

#include "ui/ModelPane.h"
#include "ui/PolledDialogWindow.h"

namespace tarnweld::ui {

namespace {

class ServiceDialogWindow final : public PolledDialogWindow {
public:
    ServiceDialogWindow(const DialogTemplate& dialog, StopRequests& stopRequests,
                        std::function<void()> watching, std::function<void(std::string_view)> tell)
        : caption(dialog.caption),
          stop(stopRequests),
          onRunning(std::move(watching)),
          notices(std::move(tell)) {
        for (const ControlTemplate& control : dialog.controls) {
            panes.push_back(std::make_unique<ModelPane>(control));
        }
    }

    // The window keeps ownership; an unknown id gives null, and of duplicate ids the first in
    // template order wins.
    PaneWindow* Control(int id) override {
        const auto pane = std::find_if(panes.begin(), panes.end(), [id](const auto& candidate) {
            return candidate->Id() == id;
        });
        return pane == panes.end() ? nullptr : pane->get();
    }
    std::string GetCaption() const override { return caption; }
    void SetCaption(std::string_view text) override { caption = text; }
    void SetIcon(IconSize) override {}
    void ShowNotice(std::string_view notice) override {
        // Calling an empty std::function would throw, hence the second test.
        if (!notice.empty() && notices) {
            notices(notice);
        }
    }

private:
    // The first wait comes once the dialog is set up and its first refresh is due.
    void Wait(int timeoutMilliseconds, DialogEvents& events) override {
        if (onRunning) {
            // Emptied before the call, so that later waits skip it.
            std::exchange(onRunning, nullptr)();
        }
        if (stop.WaitForStop(timeoutMilliseconds)) {
            events.OnClose();
        }
    }

    std::string caption;
    std::vector<std::unique_ptr<ModelPane>> panes;
    // Not owned: it must outlive this window.
    StopRequests& stop;
    std::function<void()> onRunning;
    std::function<void(std::string_view)> notices;
};

}  // namespace

ServiceBackend::ServiceBackend(StopRequests& stopRequests, std::function<void()> watching,
                               std::function<void(std::string_view)> tell)
    : stop(stopRequests), onRunning(std::move(watching)), notices(std::move(tell)) {}

std::unique_ptr<DialogWindow> ServiceBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    // The exchange empties the member, so a second dialog does not announce running again; notices
    // is copied for each.
    return std::make_unique<ServiceDialogWindow>(dialog, stop, std::exchange(onRunning, nullptr),
                                                 notices);
}

}  // namespace tarnweld::ui
