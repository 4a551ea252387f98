#pragma once

#include <span>
#include <string>

namespace tarnweld::report {

// The whole program: reads the command line, the journal, and writes the report. Returns the
// exit status.
int ReportRun(std::span<const std::string> arguments);

}  // namespace tarnweld::report
