#include "ui/FrontEnd.h"

#include <unistd.h>

#include <iostream>
#include <memory>

#include "ui/posix/StopSignals.h"
#include "ui/stream/StreamBackend.h"
#include "ui/terminal/TerminalBackend.h"
#ifdef TARNWELD_HAVE_QT
#include "ui/qt/WindowBackend.h"
#endif

namespace tarnweld::ui {

std::vector<FrontEnd> BuiltFrontEnds() {
    std::vector<FrontEnd> frontEnds;
#ifdef TARNWELD_HAVE_QT
    frontEnds.push_back(WindowFrontEnd());
#endif
    frontEnds.push_back(TerminalFrontEnd());
    frontEnds.push_back({"stream", [](bool) { return Fit::Suits(); },
                         [] {
                             return std::make_unique<StreamBackend>(
                                 std::cout, std::cerr, isatty(STDOUT_FILENO) == 1,
                                 std::make_unique<StopSignals>());
                         }});
    return frontEnds;
}

}  // namespace tarnweld::ui
