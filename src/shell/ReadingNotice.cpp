/*
 * Turns the outcome of each reading into a notice when the state changes, by two flags kept
 * between calls.
 */
#include "shell/ReadingNotice.h"

#include <utility>

namespace tarnweld {

ReadingNotice::ReadingNotice(std::string failingText, std::string recoveredText)
    : failing(std::move(failingText)), recovered(std::move(recoveredText)) {}

std::optional<std::string> ReadingNotice::Tell(bool read) {
    // Unequal means no change: continued success (true, false) or continued failure (false, true).
    if (read != isFailing) {
        if (recoveryShown) {
            recoveryShown = false;
            return std::string();
        }
        return std::nullopt;
    }
    isFailing = !read;
    recoveryShown = read;
    return read ? recovered : failing;
}

}  // namespace tarnweld
