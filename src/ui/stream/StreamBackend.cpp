/*
 * Wires two queued outputs and a stop request into one backend. Dialog windows made here print
 * their log text to log and their notices to errors, and share the stop object. Trouble with the
 * log is queued as lines on errors, and a log output that has gone turns into a stop request.
 */
#include "ui/stream/StreamBackend.h"

#include <string>
#include <utility>

#include "ui/stream/StreamDialogWindow.h"

namespace tarnweld::ui {

namespace {

LogOutput::Options LogOptions(const std::string& lineEnd, LogOutput::WatchForGone watch = {}) {
    LogOutput::Options options;
    options.lineEnd = lineEnd;
    options.watchForGone = std::move(watch);
    return options;
}

// The error output's own failures have nobody left to be told to.
LogOutput::Options ErrorOutputOptions(const std::string& lineEnd) {
    LogOutput::Options options = LogOptions(lineEnd);
    options.finishWithin = std::chrono::milliseconds(250);
    return options;
}

}  // namespace

// The two lambdas given to log use errors and stop, so the header declares log last: it is built
// after them and destroyed before them.
StreamBackend::StreamBackend(LogOutput::Sink out, LogOutput::Sink err, bool outIsTerminal,
                             std::unique_ptr<StopRequests> stopRequests, const std::string& lineEnd,
                             LogOutput::WatchForGone watchOut)
    : stop(std::move(stopRequests)),
      errors(
          std::move(err), [](std::string_view) {}, [] {}, ErrorOutputOptions(lineEnd)),
      log(
          std::move(out), [this](std::string_view line) { errors.Write(std::string(line) + '\n'); },
          [this] { stop->Request(); }, LogOptions(lineEnd, std::move(watchOut))),
      escapeControls(outIsTerminal) {}

// Nobody can press OK on a stream, so the box is told and not waited on.
void StreamBackend::MessageBox(std::string_view text, std::string_view caption) {
    errors.Write(std::string(caption) + '\n' + std::string(text) + '\n');
}

void StreamBackend::Complain(std::string_view line) {
    errors.Write(std::string(line) + '\n');
}

std::unique_ptr<DialogWindow> StreamBackend::CreateDialogWindow(const DialogTemplate& dialog) {
    return std::make_unique<StreamDialogWindow>(dialog, log, errors, escapeControls, *stop);
}

int StreamBackend::Finish() {
    // The log finishes first because its last complaints still have to be queued on errors. The
    // status speaks for the log alone.
    const int status = log.Finish();
    errors.Finish();
    return status;
}

}  // namespace tarnweld::ui
