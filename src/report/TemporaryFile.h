#pragma once

#include <cstdio>
#include <string>

namespace tarnweld::report {

// A file of the report's own in the user's temporary folder, gone once closed; null, with the
// reason, where none can be made. Each system has its own (see ReportSystem.h).
std::FILE* TemporaryFile(std::string& error);

}  // namespace tarnweld::report
