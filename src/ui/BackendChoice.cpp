#include "ui/BackendChoice.h"

#include <unistd.h>

#include <cstdlib>
#include <iostream>

#include "ui/stream/StreamBackend.h"
#include "ui/terminal/TerminalBackend.h"
#ifdef TARNWELD_HAVE_QT
#include "ui/window/WindowBackend.h"
#endif

namespace tarnweld::ui {

namespace {

#ifdef TARNWELD_HAVE_QT
constexpr bool kWindowBuilt = true;
#else
constexpr bool kWindowBuilt = false;
#endif

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0';
}

BackendSurroundings CurrentSurroundings() {
    BackendSurroundings surroundings;
    if (const char* requested = std::getenv("TARNWELD_UI")) {
        surroundings.requested = requested;
    }
    surroundings.display = IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY");
    surroundings.windowBuilt = kWindowBuilt;
    surroundings.outIsTerminal = isatty(STDOUT_FILENO) == 1;
    return surroundings;
}

std::unique_ptr<Backend> MakeWindow([[maybe_unused]] int& argc, [[maybe_unused]] char** argv) {
#ifdef TARNWELD_HAVE_QT
    return MakeWindowBackend(argc, argv);
#else
    return nullptr;
#endif
}

}  // namespace

BackendKind DecideBackend(const BackendSurroundings& surroundings, std::ostream& complaints) {
    const std::string& requested = surroundings.requested;
    if (requested == "window" && surroundings.windowBuilt) {
        return BackendKind::Window;
    }
    if (requested == "terminal") {
        return BackendKind::Terminal;
    }
    if (requested == "stream") {
        return BackendKind::Stream;
    }
    if (requested == "window") {
        complaints << "TARNWELD_UI=window: this build has no window backend\n";
    } else if (!requested.empty()) {
        complaints << "TARNWELD_UI=" << requested
                   << ": unknown backend, expected window, terminal or stream\n";
    }
    if (surroundings.display && surroundings.windowBuilt) {
        return BackendKind::Window;
    }
    return surroundings.outIsTerminal ? BackendKind::Terminal : BackendKind::Stream;
}

std::unique_ptr<Backend> ChooseBackend(int& argc, char** argv) {
    const BackendSurroundings surroundings = CurrentSurroundings();
    BackendKind kind = DecideBackend(surroundings, std::cerr);
    if (kind == BackendKind::Window) {
        if (auto window = MakeWindow(argc, argv)) {
            return window;
        }
        std::cerr << "tarnweld: the window could not be opened\n";
        kind = surroundings.outIsTerminal ? BackendKind::Terminal : BackendKind::Stream;
    }
    if (kind == BackendKind::Terminal) {
        if (auto terminal = TerminalBackend::Start()) {
            return terminal;
        }
        std::cerr << "tarnweld: the terminal could not be set up; writing the log as a stream\n";
    }
    return std::make_unique<StreamBackend>(std::cout, std::cerr, surroundings.outIsTerminal);
}

}  // namespace tarnweld::ui
