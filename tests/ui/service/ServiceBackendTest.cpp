/*
 * Checks how Windows service controls reach a dialog that runs on the service backend. A StopEvent
 * links the two sides: TakeServiceControl is given it on one thread, and the backend holding the
 * same event ends the dialog on another. Controls that do not stop the service must leave the
 * event unset.
 */
#include <gtest/gtest.h>

#include <thread>

#include "TickingDialog.h"
#include "ui/service/ServiceBackend.h"
#include "ui/service/ServiceDispatcher.h"
#include "ui/service/StopEvent.h"

#include <windows.h>
// The framework's own name, which windows.h turns into GetWindowTextA or W.
#undef GetWindowText

namespace tarnweld::ui {
namespace {

// The name becomes part of the generated test name, so it may hold only letters, digits and
// underscores.
struct Control {
    DWORD code;
    const char* name;
};

class ServiceStopTest : public ::testing::TestWithParam<Control> {};

// The control manager's handler runs on a thread of its own, while the dialog watches.
TEST_P(ServiceStopTest, EndsTheWatchingDialogAsItsCloseBoxAfterTellingTheStopUnderWay) {
    StopEvent stop;
    int watching = 0;
    std::vector<std::string> told;
    ServiceBackend backend(
        stop, [&] { ++watching; }, [&](std::string_view notice) { told.emplace_back(notice); });
    TickingDialog dialog(backend);
    int pending = 0;
    // A value other than NO_ERROR, so an answer that was never stored fails the check.
    unsigned long answer = ~0UL;
    std::thread handler;
    dialog.onTick = [&](TickingDialog& shown) {
        // Only the first tick may start the handler, because assigning to a std::thread that is
        // still joinable terminates the program.
        if (shown.ticks == 1) {
            EXPECT_EQ(watching, 1);
            // Its panes keep what is written to them; its notices are told, an empty one not.
            EXPECT_EQ(shown.status.GetWindowText(), "CPU : 1x2394 MHz\tMEM 256 MB:118 MB");
            shown.ShowNotice("the process list cannot be read");
            shown.ShowNotice("");
            handler = std::thread(
                [&] { answer = TakeServiceControl(GetParam().code, stop, [&] { ++pending; }); });
        }
    };
    dialog.DoModal();
    // The handler writes `answer` and `pending` unsynchronised, so both may be read only after
    // this join.
    handler.join();

    EXPECT_EQ(answer, static_cast<unsigned long>(NO_ERROR));
    EXPECT_EQ(pending, 1);
    EXPECT_EQ(watching, 1);
    // The stop arrives as a single close, just as the close box would send it.
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    EXPECT_EQ(told, std::vector<std::string>{"the process list cannot be read"});
}

INSTANTIATE_TEST_SUITE_P(Controls, ServiceStopTest,
                         ::testing::Values(Control{SERVICE_CONTROL_STOP, "Stop"},
                                           Control{SERVICE_CONTROL_SHUTDOWN, "Shutdown"},
                                           Control{SERVICE_CONTROL_PRESHUTDOWN, "Preshutdown"}),
                         [](const auto& control) { return std::string(control.param.name); });

TEST(ServiceControlTest, AnyOtherControlLeavesTheServiceWatching) {
    StopEvent stop;
    int pending = 0;
    const auto stopPending = [&] { ++pending; };
    // Interrogate is answered with success yet changes nothing, unlike the codes below, which are
    // refused as not implemented.
    EXPECT_EQ(TakeServiceControl(SERVICE_CONTROL_INTERROGATE, stop, stopPending),
              static_cast<unsigned long>(NO_ERROR));
    for (const DWORD control : {DWORD{SERVICE_CONTROL_PAUSE}, DWORD{SERVICE_CONTROL_CONTINUE},
                                DWORD{SERVICE_CONTROL_PARAMCHANGE}, DWORD{128}}) {
        EXPECT_EQ(TakeServiceControl(control, stop, stopPending),
                  static_cast<unsigned long>(ERROR_CALL_NOT_IMPLEMENTED));
    }
    EXPECT_EQ(pending, 0);
    // A zero timeout only polls the event, so the test does not block when no stop was signalled.
    EXPECT_FALSE(stop.WaitForStop(0));
}

}  // namespace
}  // namespace tarnweld::ui
