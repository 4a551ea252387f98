#include "ui/FrontEnd.h"

#include <memory>
#include <utility>

#include "ui/eventlog/EventLogFrontEnd.h"
#include "ui/eventlog/SystemEventLog.h"
#include "ui/stream/StreamBackend.h"
#include "ui/win32/ConsoleStop.h"
#include "ui/win32/StandardStreams.h"
#include "ui/win32/UserNotice.h"
#include "ui/win32/WindowBackend.h"

namespace tarnweld::ui {

namespace {

bool ReachesSomeone(StandardStream stream) {
    return IsConsole(stream) || IsRedirected(stream);
}

std::unique_ptr<Backend> StartStream() {
    // First: a Windows program's standard handles are there only once it joined the console.
    auto stop = std::make_unique<ConsoleStop>();
    // The stream ends at once, and its own word would reach nobody either.
    if (!ReachesSomeone(StandardStream::Output) && !ReachesSomeone(StandardStream::Error)) {
        SystemEventLog eventLog("Tarnweld");
        TellWithoutStandardHandles(
            "tarnweld: TARNWELD_UI=stream: the program was started without standard output or "
            "error (as from the Run key): the log has nowhere to go, and it ends. Redirect its "
            "output (tarnweld.exe 2000 notepad.exe > log.txt), leave TARNWELD_UI unset for the "
            "window, or install the service.\n",
            eventLog);
    }
    return std::make_unique<StreamBackend>(
        StandardHandleSink(StandardStream::Output), StandardHandleSink(StandardStream::Error),
        IsConsole(StandardStream::Output), std::move(stop), "\r\n");
}

// Left to itself, the stream stands in for a window that could not be made only where its
// lines reach someone; otherwise the program ends, and the window has said why.
Fit ProbeStream(bool requested) {
    if (requested || IsRedirected(StandardStream::Output)) {
        return Fit::Suits();
    }
    return Fit::Absent("standard output is not redirected");
}

}  // namespace

std::vector<FrontEnd> BuiltFrontEnds() {
    return {WithSystemEventLog(WindowFrontEnd(StartStream)),
            WithSystemEventLog({"stream", ProbeStream, StartStream})};
}

}  // namespace tarnweld::ui
