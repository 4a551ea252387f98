#pragma once

#include <memory>
#include <string>
#include <string_view>

#include "ui/Backend.h"
#include "ui/StopRequests.h"
#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

// Shows the program as a plain stream: each text added to the log pane goes to the output, and
// nothing else does; the usage box and every complaint about the output go to the error output.
// A request to stop closes the dialog like its close box, and so does an output that has gone.
// An output watched for going away ends the program as soon as it has gone, lines or none.
// Where the output is a terminal, control characters are shown as escapes. Each line feed of
// both outputs is written as the given line end.
class StreamBackend final : public Backend {
public:
    StreamBackend(LogOutput::Sink out, LogOutput::Sink err, bool outIsTerminal,
                  std::unique_ptr<StopRequests> stopRequests, const std::string& lineEnd = "\n",
                  LogOutput::WatchForGone watchOut = {});

    void MessageBox(std::string_view text, std::string_view caption) override;
    // One line about the program's own state on the error output, queued like every complaint;
    // callable from any thread.
    void Complain(std::string_view line);
    std::unique_ptr<DialogWindow> CreateDialogWindow(const DialogTemplate& dialog) override;
    // Gives the log a moment to go out; a failure when some of it never did.
    int Finish() override;

private:
    std::unique_ptr<StopRequests> stop;
    // Complaints about the log queue here, so that an error output as stuck as the log's own
    // never holds the program.
    LogOutput errors;
    LogOutput log;
    bool escapeControls;
};

}  // namespace tarnweld::ui
