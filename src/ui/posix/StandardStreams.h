#pragma once

#include "ui/stream/LogOutput.h"

namespace tarnweld::ui {

// Writing to one of the process's descriptors, such as standard output. SIGPIPE and SIGXFSZ are
// ignored from the first one on, so that a reader that went away or a file that reached the
// size limit is an error of the write (EPIPE, EFBIG), not the end of the program.
LogOutput::Sink DescriptorSink(int fd);

// Watches the descriptor for a hang-up or a reader that went away (POLLHUP, POLLERR), which
// the system tells even while nothing is written.
LogOutput::WatchForGone DescriptorGoneWatch(int fd);

}  // namespace tarnweld::ui
