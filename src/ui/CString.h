#pragma once

#include <string>

namespace tarnweld::ui {

// Window texts and log lines: bytes as the system gave them, UTF-8 where they are text.
using CString = std::string;

}  // namespace tarnweld::ui
