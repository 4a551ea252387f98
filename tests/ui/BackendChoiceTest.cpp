#include "ui/BackendChoice.h"

#include <gtest/gtest.h>

#include <sstream>

namespace tarnweld::ui {
namespace {

TEST(BackendChoiceTest, RequestDisplayBuildAndTerminalDecide) {
    struct Case {
        const char* requested;
        bool display;
        bool windowBuilt;
        bool outIsTerminal;
        BackendKind kind;
        const char* complaint;  // a part of it, or empty for none
    };
    using enum BackendKind;
    const Case cases[] = {
        {"", true, true, true, Window, ""},
        {"", true, false, true, Terminal, ""},
        {"", false, true, true, Terminal, ""},
        {"", false, true, false, Stream, ""},
        {"stream", true, true, true, Stream, ""},
        {"terminal", false, false, false, Terminal, ""},
        {"window", false, true, false, Window, ""},
        {"window", true, false, false, Stream, "no window backend"},
        {"window", false, false, true, Terminal, "no window backend"},
        {"curses", false, false, true, Terminal, "TARNWELD_UI=curses"},
        {"Stream", true, true, false, Window, "unknown"},
    };
    for (const Case& c : cases) {
        std::ostringstream complaints;
        const BackendKind kind =
            DecideBackend({c.requested, c.display, c.windowBuilt, c.outIsTerminal}, complaints);
        EXPECT_EQ(kind, c.kind) << c.requested << " " << c.display << c.windowBuilt
                                << c.outIsTerminal;
        if (*c.complaint == '\0') {
            EXPECT_EQ(complaints.str(), "") << c.requested;
        } else {
            EXPECT_NE(complaints.str().find(c.complaint), std::string::npos) << complaints.str();
        }
    }
}

}  // namespace
}  // namespace tarnweld::ui
