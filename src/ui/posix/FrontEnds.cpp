#include "ui/FrontEnd.h"

#include <unistd.h>

#include <memory>

#include "ui/journal/JournalBackend.h"
#include "ui/journal/JournalStream.h"
#include "ui/journal/SystemJournal.h"
#include "ui/posix/StandardStreams.h"
#include "ui/posix/StopSignals.h"
#include "ui/stream/StreamBackend.h"
#include "ui/terminal/TerminalBackend.h"
#ifdef TARNWELD_HAVE_QT
#include "ui/qt/WindowBackend.h"
#endif

namespace tarnweld::ui {

namespace {

// The stream's output is its log, and one that went away ends it; for the journal it is only
// the fallback, which must not end a program whose journal takes the log.
std::unique_ptr<StreamBackend> StartStream(bool endWhenOutputGoes) {
    return std::make_unique<StreamBackend>(
        DescriptorSink(STDOUT_FILENO), DescriptorSink(STDERR_FILENO), isatty(STDOUT_FILENO) == 1,
        std::make_unique<StopSignals>(), "\n",
        endWhenOutputGoes ? DescriptorGoneWatch(STDOUT_FILENO) : LogOutput::WatchForGone());
}

std::unique_ptr<Backend> StartJournal() {
    return std::make_unique<JournalBackend>(std::make_unique<SystemJournal>(), StartStream(false));
}

}  // namespace

// The journal is the stream's own destination when the stream is the journal, so only a
// request chooses it by name; a desktop launcher whose output is the journal still gets the
// window.
std::vector<FrontEnd> BuiltFrontEnds() {
    std::vector<FrontEnd> frontEnds;
#ifdef TARNWELD_HAVE_QT
    frontEnds.push_back(WindowFrontEnd());
#endif
    frontEnds.push_back(TerminalFrontEnd());
    frontEnds.push_back(
        {"journal",
         [](bool requested) { return requested ? Fit::Suits() : Fit::Absent("not asked for"); },
         StartJournal});
    frontEnds.push_back({"stream", [](bool) { return Fit::Suits(); },
                         []() -> std::unique_ptr<Backend> {
                             return StandardOutputIsJournal() ? StartJournal() : StartStream(true);
                         }});
    return frontEnds;
}

}  // namespace tarnweld::ui
