#pragma once

#include "platform/ProcessSource.h"

namespace tarnweld::windows_platform {

// The processes of a tool-help snapshot, each named by its executable's file name as the system
// keeps it. The three functions are looked up in the kernel library at every walk. False when
// one is missing or the snapshot cannot be taken or read.
bool WalkToolHelp(platform::ProcessVisitor& visitor);

}  // namespace tarnweld::windows_platform
