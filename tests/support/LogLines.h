#pragma once

#include <cstddef>
#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "shell/WatchDlgTemplate.h"
#include "ui/memory/MemoryBackend.h"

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

// Reads the main window's log a refresh at a time.
class LogReader {
public:
    // The lines that came since the last call.
    Lines NewLines(const ui::MemoryDialogWindow& window) {
        Lines lines;
        std::istringstream log(window.PaneText(kIdLogPane));
        std::string line;
        for (std::size_t index = 0; std::getline(log, line); ++index) {
            if (index >= linesSeen_) {
                lines.push_back(line);
            }
        }
        linesSeen_ += lines.size();
        return lines;
    }

private:
    std::size_t linesSeen_ = 0;
};

}  // namespace tarnweld::testing
