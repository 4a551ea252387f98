/*
 * Walks the text one UTF-8 sequence at a time, copying each sequence whole or writing all its
 * bytes as escapes.
 */
#include "text/EscapedText.h"

#include "text/Utf8.h"

namespace tarnweld::text {

namespace {

void AppendHexEscapes(std::string& out, std::string_view bytes) {
    static constexpr char kDigits[] = "0123456789abcdef";
    for (const char byte : bytes) {
        // Without the cast, a byte from 0x80 up could be negative and index outside the digits.
        // U+0085, bytes C2 85, comes out as "\xc2\x85".
        const auto value = static_cast<unsigned char>(byte);
        out += "\\x";
        out += kDigits[value >> 4];
        out += kDigits[value & 0x0F];
    }
}

}  // namespace

std::string EscapedText(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    while (!text.empty()) {
        char32_t codePoint = 0;
        const std::size_t length = DecodeUtf8(text, codePoint);
        // An invalid byte forms a piece of one, so the walk moves on and tries the next byte as a
        // new start.
        const std::string_view piece = text.substr(0, length == 0 ? 1 : length);
        // The backslash too, or a name holding "\x0a" would read as one holding a line feed.
        if (length == 0 || codePoint == '\\' || IsControl(codePoint) ||
            IsLayoutControl(codePoint) || IsInvisible(codePoint)) {
            AppendHexEscapes(out, piece);
        } else {
            out += piece;
        }
        text.remove_prefix(piece.size());
    }
    return out;
}

}  // namespace tarnweld::text
