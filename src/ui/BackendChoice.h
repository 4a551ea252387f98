#pragma once

#include <memory>
#include <ostream>
#include <string>

#include "ui/Backend.h"

namespace tarnweld::ui {

enum class BackendKind { Window, Terminal, Stream };

// What the choice of backend depends on.
struct BackendSurroundings {
    std::string requested;  // TARNWELD_UI, empty when unset
    bool display = false;   // DISPLAY or WAYLAND_DISPLAY is set
    bool windowBuilt = false;
    bool outIsTerminal = false;
};

// The window where there is a display and the build has it, else the terminal where standard
// output is one, else the stream; a request that cannot be met is told on complaints and the
// choice is made as without it.
BackendKind DecideBackend(const BackendSurroundings& surroundings, std::ostream& complaints);

// Decides from the environment and makes the backend; the window backend may take its own
// options out of the arguments.
std::unique_ptr<Backend> ChooseBackend(int& argc, char** argv);

}  // namespace tarnweld::ui
