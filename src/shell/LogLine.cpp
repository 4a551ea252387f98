/*
 * Builds the text of one log line and the clock-like durations that go into it. Callers format the
 * run time and the idle gap first and hand them over as text, so FormatLogLine copies those two as
 * they are and escapes just the two names.
 */
#include "shell/LogLine.h"

#include <cstdio>
#include <string>

#include "text/EscapedText.h"

namespace tarnweld {

namespace {

// At least two digits.
std::string TwoDigits(std::uint64_t value) {
    std::string digits = std::to_string(value);
    return digits.size() < 2 ? '0' + digits : digits;
}

}  // namespace

// 3725 seconds gives 1, 2 and 5, hence "01:02:05"; 360000 gives "100:00:00".
std::string FormatDuration(std::uint64_t seconds) {
    return TwoDigits(seconds / 3600) + ':' + TwoDigits(seconds % 3600 / 60) + ':' +
           TwoDigits(seconds % 60);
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
