/*
 * Decodes the text one code point at a time, then copies it, escapes it or puts a replacement in
 * its place.
 */
#include "ui/VisibleText.h"

#include "text/Utf8.h"

namespace tarnweld::ui {

namespace {

constexpr std::string_view kReplacement = "\xEF\xBF\xBD";

void AppendEscape(std::string& out, std::string_view prefix, char32_t codePoint, int digits) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += prefix;
    // Takes four bits at a time from the top, so leading zeros stay: 0x1b with 2 digits shifts by
    // 4, then 0.
    for (int shift = 4 * (digits - 1); shift >= 0; shift -= 4) {
        out += kHex[(codePoint >> shift) & 0xF];
    }
}

}  // namespace

std::string VisibleText(std::string_view text, bool keepLineFeeds) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = text::DecodeUtf8(text, codePoint);
        if (length == 0) {
            out += kReplacement;
            // Skipping a single byte lets decoding resume at the next one, so valid text after a
            // bad byte is kept.
            text.remove_prefix(1);
            continue;
        }
        const bool kept = codePoint == '\t' || (codePoint == '\n' && keepLineFeeds);
        if ((codePoint < 0x20 && !kept) || codePoint == 0x7F) {
            AppendEscape(out, "\\x", codePoint, 2);
        } else if ((codePoint >= 0x80 && codePoint <= 0x9F) || text::IsLayoutControl(codePoint) ||
                   text::IsInvisible(codePoint)) {
            // Four digits reach only 0xFFFF; larger code points need the eight-digit form.
            if (codePoint > 0xFFFF) {
                AppendEscape(out, "\\U", codePoint, 8);
            } else {
                AppendEscape(out, "\\u", codePoint, 4);
            }
        } else {
            out += text.substr(0, length);
        }
        text.remove_prefix(length);
    }
    return out;
}

}  // namespace tarnweld::ui
