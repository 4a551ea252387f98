/*
 * Rewrites one status line on standard error while a long reading runs, at most once in each
 * kEvery, and clears it on destruction if it was ever shown.
 */
#include "report/Progress.h"

#include <algorithm>
#include <cstdio>

namespace tarnweld::report {
namespace {

constexpr auto kQuiet = std::chrono::seconds(1);
constexpr auto kEvery = std::chrono::milliseconds(200);

}  // namespace

Progress::Progress(bool toTerminal) : enabled(toTerminal), begun(Clock::now()), lastShown(begun) {}

Progress::~Progress() {
    if (shown) {
        std::fputs("\r\033[K", stderr);
    }
}

void Progress::Show(double done, std::size_t entries) {
    const Clock::time_point now = Clock::now();
    // The first line waits only for kQuiet; kEvery applies once something was shown.
    if (!enabled || now - begun < kQuiet || (shown && now - lastShown < kEvery)) {
        return;
    }
    std::fprintf(stderr, "\rreading the journal: %3d%%, %zu entries",
                 static_cast<int>(std::clamp(done, 0.0, 1.0) * 100), entries);
    shown = true;
    lastShown = now;
}

}  // namespace tarnweld::report
