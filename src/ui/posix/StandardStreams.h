#pragma once

#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

// Writing to one of the process's descriptors, such as standard output. SIGPIPE is ignored from
// the first one on, so that a reader that went away is an error of the write, not the end of
// the program.
LogOutput::Sink DescriptorSink(int fd);

}  // namespace tarnweld::ui
