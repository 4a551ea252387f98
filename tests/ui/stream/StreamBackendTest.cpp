#include "ui/stream/StreamBackend.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "TickingDialog.h"
#include "ui/StopRequests.h"

namespace tarnweld::ui {
namespace {

// A stop that comes only when the test asks for one.
class ScriptedStop final : public StopRequests {
public:
    bool WaitForStop(int) override { return std::exchange(requested, false); }

    bool requested = false;
};

TEST(StreamBackendTest, OnlyTheLogGoesOutAndTheUsageBoxToErrors) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBackend backend(out, err, false, std::make_unique<ScriptedStop>());
    backend.MessageBox("Please use it\nlike this", "Parameters error");
    EXPECT_EQ(err.str(), "Parameters error\nPlease use it\nlike this\n");
    EXPECT_EQ(out.str(), "");

    TickingDialog dialog(backend);
    dialog.onTick = [&out](TickingDialog& self) {
        self.log.AppendText("line " + std::to_string(self.ticks) + "\t\x1b[2J\n");
        EXPECT_NE(out.str().find("line " + std::to_string(self.ticks)), std::string::npos)
            << "appended text goes out at once";
        if (self.ticks == 3) {
            self.EndDialog(kIdOk);
        }
    };
    EXPECT_EQ(dialog.DoModal(), kIdOk);
    EXPECT_EQ(out.str(), "line 1\t\x1b[2J\nline 2\t\x1b[2J\nline 3\t\x1b[2J\n");
}

TEST(StreamBackendTest, ControlsAreEscapedWhereTheOutputIsATerminal) {
    std::ostringstream out;
    std::ostringstream err;
    StreamBackend backend(out, err, true, std::make_unique<ScriptedStop>());
    TickingDialog dialog(backend);
    dialog.onTick = [](TickingDialog& self) {
        self.log.AppendText("12:00:00\thost\tevil\x1b]0;x\x07 (4)\n");
        self.EndDialog(kIdOk);
    };
    dialog.DoModal();
    EXPECT_EQ(out.str(), "12:00:00\thost\tevil\\x1b]0;x\\x07 (4)\n");
}

TEST(StreamBackendTest, AStopRequestIsTheCloseBox) {
    std::ostringstream out;
    std::ostringstream err;
    auto stop = std::make_unique<ScriptedStop>();
    ScriptedStop& requests = *stop;
    StreamBackend backend(out, err, false, std::move(stop));
    TickingDialog dialog(backend);
    dialog.onTick = [&requests](TickingDialog& self) { requests.requested = self.ticks == 2; };
    EXPECT_EQ(dialog.DoModal(), kIdCancel);
    EXPECT_EQ(dialog.ticks, 2);
    EXPECT_EQ(dialog.calls, std::vector<std::string>{"close"});
}

}  // namespace
}  // namespace tarnweld::ui
