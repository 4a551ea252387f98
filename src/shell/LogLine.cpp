#include "shell/LogLine.h"

#include <cstdio>

#include "text/EscapedText.h"

namespace tarnweld {

std::string FormatDuration(std::uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

std::string FormatLogLine(const platform::UtcTimeOfDay& time, std::string_view computerName,
                          std::string_view processName, std::uint32_t pid, std::string_view runTime,
                          std::string_view idleGap) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%.2d:%.2d:%.2d", time.hour, time.minute, time.second);
    std::string line = clock;
    line += '\t';
    line += text::EscapedText(computerName);
    line += '\t';
    line += text::EscapedText(processName);
    line += " (";
    line += std::to_string(pid);
    line += ")\t";
    line += runTime;
    line += '\t';
    line += idleGap;
    line += '\n';
    return line;
}

}  // namespace tarnweld
