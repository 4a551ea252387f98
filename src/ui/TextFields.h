#pragma once

#include <string>
#include <vector>

namespace tarnweld::ui {

// One named value that describes a text added to a pane, for a front-end that keeps such values
// beside the text instead of reading them back out of it. The value is bytes, taken as they are.
struct TextField {
    std::string name;
    std::string value;

    bool operator==(const TextField&) const = default;
};

using TextFields = std::vector<TextField>;

}  // namespace tarnweld::ui
