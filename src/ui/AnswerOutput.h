#pragma once

#include <string_view>

namespace tarnweld::ui {

// Shows the answer to --help or --version where whoever asked for it sees it; false when it
// could not be shown. Each operating system's folder defines it.
bool ShowAnswer(std::string_view text);

}  // namespace tarnweld::ui
