/*
 * Checks which front-end ChooseBackend starts and what it writes to the stream of complaints. Each
 * candidate is a FrontEnd with a name, a function that tells how well it fits and one that makes
 * the backend. The candidates here return canned answers, and the backend they make carries its
 * front-end's name, so a test can read the choice back from the result. One test runs a table of
 * requests and surroundings, the other covers front-ends that throw while starting.
 */
#include "ui/BackendChoice.h"

#include <gtest/gtest.h>

#include <memory>
#include <sstream>
#include <string>
#include <system_error>
#include <vector>

#include "support/MemoryBackend.h"

namespace tarnweld::ui {
namespace {

// A backend that tells which front-end made it.
class NamedBackend final : public MemoryBackend {
public:
    explicit NamedBackend(std::string frontEnd) : name(std::move(frontEnd)) {}
    const std::string name;
};

// What a case pretends about the machine. A case that leaves out windowStarts gets a window that
// starts.
struct Surroundings {
    Fit window;
    Fit terminal;
    bool windowStarts = true;
};

// The order of the list is the order of preference.
std::vector<FrontEnd> FrontEnds(const Surroundings& here) {
    const auto make = [](const std::string& name, Fit fit, bool starts) {
        // The lambdas outlive this call, so they hold copies of the fit and the name. The bool
        // passed to the fit function is ignored, so the answer doesn't depend on it.
        return FrontEnd{name, [fit](bool) { return fit; },
                        [name, starts]() -> std::unique_ptr<Backend> {
                            // A null pointer is the quiet way for a front-end to say that it
                            // couldn't start, as opposed to throwing.
                            return starts ? std::make_unique<NamedBackend>(name) : nullptr;
                        }};
    };
    // The stream suits and starts in every case, so the table below always ends in some backend.
    return {make("window", here.window, here.windowStarts), make("terminal", here.terminal, true),
            make("stream", Fit::Suits(), true)};
}

TEST(BackendChoiceTest, RequestFirstThenTheOrderOfPreference) {
    struct Case {
        const char* requested;
        Surroundings here;
        const char* chosen;
        const char* complaint;  // a part of it, or empty for none
    };
    const Fit suits = Fit::Suits();
    const Fit absent = Fit::Absent("nothing here");
    const Fit broken = Fit::Broken("the display :99 does not answer");
    // With no front-end asked for by name, an absent one is passed over silently, while a broken
    // one or one that fails to start is reported. A request that can't be met is reported with its
    // reason even if the front-end is merely absent, and the order of preference then decides.
    // Names are compared with regard to case, so Stream is unknown and the window is chosen.
    // Control bytes in the request appear escaped in the complaint.
    const Case cases[] = {
        {"", {suits, suits}, "window", ""},
        {"", {absent, suits}, "terminal", ""},
        {"", {absent, absent}, "stream", ""},
        {"", {broken, suits}, "terminal", "no window front-end: the display :99 does not answer"},
        {"", {suits, suits, false}, "terminal", "window front-end could not be started"},
        {"stream", {suits, suits}, "stream", ""},
        {"terminal", {suits, suits}, "terminal", ""},
        {"window", {absent, suits}, "terminal", "TARNWELD_UI=window: nothing here"},
        {"window", {broken, absent}, "stream", "TARNWELD_UI=window: the display :99"},
        {"curses", {absent, suits}, "terminal", "TARNWELD_UI=curses: not a front-end"},
        {"Stream", {suits, suits}, "window", "(window, terminal, stream)"},
        {"\x1b]0;x\x07", {absent, absent}, "stream", "TARNWELD_UI=\\x1b]0;x\\x07:"},
    };
    for (const Case& c : cases) {
        std::ostringstream complaints;
        const auto backend = ChooseBackend(FrontEnds(c.here), c.requested, complaints);
        ASSERT_NE(backend, nullptr);
        // The cast to a reference throws if the backend is of another type, so a wrong kind can't
        // slip through.
        EXPECT_EQ(dynamic_cast<NamedBackend&>(*backend).name, c.chosen) << c.requested;
        // Searching for an empty part would succeed in any text, so a case without a complaint
        // compares the whole output.
        if (*c.complaint == '\0') {
            EXPECT_EQ(complaints.str(), "") << c.requested;
        } else {
            EXPECT_NE(complaints.str().find(c.complaint), std::string::npos) << complaints.str();
        }
    }
}

// What the system refuses a front-end as it starts passes it over with its reason, as a front-end
// that cannot start; where none can, there is none.
TEST(BackendChoiceTest, AFrontEndThatThrowsAsItStartsIsPassedOver) {
    const auto refused = [](const std::string& name) {
        // It claims to suit, so the choice gets as far as starting it.
        return FrontEnd{name, [](bool) { return Fit::Suits(); },
                        []() -> std::unique_ptr<Backend> {
                            // The message of the exception joins this word and the system's text
                            // for EMFILE, which gives the part in brackets expected below.
                            throw std::system_error(EMFILE, std::generic_category(), "pipe2");
                        }};
    };
    std::ostringstream complaints;
    const auto backend = ChooseBackend({refused("window"),
                                        {"stream", [](bool) { return Fit::Suits(); },
                                         [] { return std::make_unique<NamedBackend>("stream"); }}},
                                       "", complaints);
    ASSERT_NE(backend, nullptr);
    EXPECT_EQ(dynamic_cast<NamedBackend&>(*backend).name, "stream");
    EXPECT_EQ(complaints.str(),
              "tarnweld: the window front-end could not be started (pipe2: Too many open "
              "files)\n");

    std::ostringstream none;
    // With nothing left to fall back on, the result is null rather than an exception, and the
    // reason is still written.
    EXPECT_EQ(ChooseBackend({refused("stream")}, "", none), nullptr);
    EXPECT_EQ(none.str(),
              "tarnweld: the stream front-end could not be started (pipe2: Too many open "
              "files)\n");
}

}  // namespace
}  // namespace tarnweld::ui
