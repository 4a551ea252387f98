/*
 * Raises real signals in the test process against a dialog run by a StreamBackend that owns a
 * StopSignals, and checks that the run ends through the dialog's close call with kIdCancel, both
 * for a signal during a tick and for one raised before the dialog exists.
 */
#include "ui/posix/StopSignals.h"

#include <gtest/gtest.h>

#include <csignal>
#include <memory>
#include <string>
#include <vector>

#include "TickingDialog.h"
#include "stream/ScriptedOutput.h"
#include "ui/stream/StreamBackend.h"

namespace tarnweld::ui {
namespace {

TEST(StopSignalsTest, TermAndIntActLikeTheCloseBox) {
    for (const int signal : {SIGTERM, SIGINT}) {
        ScriptedOutput out;
        ScriptedOutput err;
        StreamBackend backend(out.Sink(), err.Sink(), false, std::make_unique<StopSignals>());
        TickingDialog dialog(backend);
        dialog.onTick = [signal](TickingDialog& self) {
            if (self.ticks == 2) {
                // Under the default action either signal would end the test program here, so
                // getting past this line already needs the handler.
                std::raise(signal);
            }
        };
        EXPECT_EQ(dialog.DoModal(), kIdCancel) << signal;
        EXPECT_EQ(dialog.ticks, 2);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
}

TEST(StopSignalsTest, SignalBeforeTheRunClosesTheDialogOnceItIsUp) {
    ScriptedOutput out;
    ScriptedOutput err;
    struct sigaction before {};
    sigaction(SIGTERM, nullptr, &before);
    {
        // The backend lives only in this block, so that it is destroyed before the handler is read
        // again below.
        StreamBackend backend(out.Sink(), err.Sink(), false, std::make_unique<StopSignals>());
        std::raise(SIGTERM);  // as while the window object is still being built
        TickingDialog dialog(backend);
        EXPECT_EQ(dialog.DoModal(), kIdCancel);
        EXPECT_EQ(dialog.ticks, 0);
        EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
    }
    struct sigaction after {};
    sigaction(SIGTERM, nullptr, &after);
    EXPECT_EQ(after.sa_handler, before.sa_handler) << "the handler in place before is back";
}

}  // namespace
}  // namespace tarnweld::ui
