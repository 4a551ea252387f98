#pragma once

#include <optional>
#include <string>

namespace tarnweld {

// What the user is told about a reading that a refresh needs, such as the process list: the
// first failure once, as nothing else shows why the window stops changing, and the first
// success after failures once, cleared again at the refresh after.
class ReadingNotice {
public:
    ReadingNotice(std::string failingText, std::string recoveredText);

    // The notice this refresh's reading calls for, if any; an empty one clears the last.
    std::optional<std::string> Tell(bool read);

private:
    std::string failing;
    std::string recovered;
    bool isFailing = false;
    bool recoveryShown = false;  // for one refresh
};

}  // namespace tarnweld
