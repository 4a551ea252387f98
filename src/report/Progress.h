#pragma once

#include <chrono>
#include <cstddef>

namespace tarnweld::report {

// Says how far a long reading is, on standard error when that is a terminal: nothing in the
// first second, then a line rewritten in place, cleared at the end.
class Progress {
public:
    explicit Progress(bool toTerminal);
    ~Progress();
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    void Show(double done, std::size_t entries);

private:
    using Clock = std::chrono::steady_clock;
    bool enabled;
    bool shown = false;
    Clock::time_point begun;
    Clock::time_point lastShown;
};

}  // namespace tarnweld::report
