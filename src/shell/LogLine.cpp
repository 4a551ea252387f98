#include "shell/LogLine.h"

#include <cstdio>

namespace tarnweld {

namespace {

bool IsC0OrDelete(unsigned char c) {
    return c < 0x20 || c == 0x7f;
}

// U+0080 to U+009F encoded in UTF-8: terminals may read them as commands too.
bool IsC1Lead(std::string_view text, std::size_t i) {
    return static_cast<unsigned char>(text[i]) == 0xc2 && i + 1 < text.size() &&
           static_cast<unsigned char>(text[i + 1]) >= 0x80 &&
           static_cast<unsigned char>(text[i + 1]) <= 0x9f;
}

void AppendHexEscape(std::string& out, unsigned char c) {
    static constexpr char kDigits[] = "0123456789abcdef";
    out += "\\x";
    out += kDigits[c >> 4];
    out += kDigits[c & 0x0f];
}

}  // namespace

std::string FormatDuration(std::uint32_t seconds) {
    char text[32];
    std::snprintf(text, sizeof text, "%.2u:%.2u:%.2u", seconds / 3600, seconds % 3600 / 60,
                  seconds % 60);
    return text;
}

std::string EscapeControlCharacters(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    for (std::size_t i = 0; i < text.size(); ++i) {
        const auto c = static_cast<unsigned char>(text[i]);
        if (IsC1Lead(text, i)) {
            AppendHexEscape(out, c);
            AppendHexEscape(out, static_cast<unsigned char>(text[++i]));
        } else if (IsC0OrDelete(c)) {
            AppendHexEscape(out, c);
        } else {
            out += text[i];
        }
    }
    return out;
}

std::string FormatLogLine(const platform::UtcTimeOfDay& time, std::string_view computerName,
                          std::string_view processName, std::uint32_t pid, std::string_view runTime,
                          std::string_view idleGap) {
    char clock[16];
    std::snprintf(clock, sizeof clock, "%.2d:%.2d:%.2d", time.hour, time.minute, time.second);
    std::string line = clock;
    line += '\t';
    line += EscapeControlCharacters(computerName);
    line += '\t';
    line += EscapeControlCharacters(processName);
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
