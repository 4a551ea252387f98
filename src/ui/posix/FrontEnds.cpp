#include "ui/FrontEnd.h"

#include <unistd.h>

#include <memory>

#include "ui/posix/StandardStreams.h"
#include "ui/posix/StopSignals.h"
#include "ui/stream/StreamBackend.h"
#include "ui/terminal/TerminalBackend.h"
#ifdef TARNWELD_HAVE_QT
#include "ui/qt/WindowBackend.h"
#endif

namespace tarnweld::ui {

namespace {

std::unique_ptr<Backend> StartStream() {
    return std::make_unique<StreamBackend>(
        DescriptorSink(STDOUT_FILENO), DescriptorSink(STDERR_FILENO), isatty(STDOUT_FILENO) == 1,
        std::make_unique<StopSignals>());
}

}  // namespace

std::vector<FrontEnd> BuiltFrontEnds() {
    std::vector<FrontEnd> frontEnds;
#ifdef TARNWELD_HAVE_QT
    frontEnds.push_back(WindowFrontEnd());
#endif
    frontEnds.push_back(TerminalFrontEnd());
    frontEnds.push_back({"stream", [](bool) { return Fit::Suits(); }, StartStream});
    return frontEnds;
}

}  // namespace tarnweld::ui
