#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnweld::testing {

using Lines = std::vector<std::string>;

// The log lines a fake workstation writes, without their line feed.
inline std::string StartLine(const std::string& name, std::uint32_t pid, const char* idleGap) {
    return "12:34:56\tWORKSTATION\t" + name + " (" + std::to_string(pid) + ")\t00:00:00\t" +
           idleGap;
}

inline std::string StopLine(const std::string& name, std::uint32_t pid, const char* runTime) {
    return "12:34:56\tWORKSTATION\t" + name + " (" + std::to_string(pid) + ")\t" + runTime +
           "\t00:00:00";
}

}  // namespace tarnweld::testing
