#pragma once

#include <cstddef>
#include <string_view>

namespace tarnweld::text {

// Length of the valid UTF-8 sequence at the start of text and its code point, or 0 when the
// first byte begins none: overlong forms, surrogates and values past U+10FFFF are not valid.
std::size_t DecodeUtf8(std::string_view text, char32_t& codePoint);

// C0 controls, DEL and C1 controls: what a terminal may take for a command.
bool IsControl(char32_t codePoint);

// Unicode's controls that reorder text, break its lines or set part of it apart as an
// annotation (U+061C, U+200E, U+200F, U+2028 to U+202E, U+2066 to U+2069, U+FFF9 to U+FFFB): a
// name holding one can make a line read other than it is.
bool IsLayoutControl(char32_t codePoint);

// What Unicode marks as default-ignorable (Default_Ignorable_Code_Point: U+00AD, U+200B, the
// Hangul fillers, the variation selectors, the tags U+E0000 to U+E0FFF, ...), which shows as
// nothing: a name holding one reads as the name without it. The joiners U+200C and U+200D are
// not among them, since scripts such as Persian and Devanagari and emoji need them to write
// words.
bool IsInvisible(char32_t codePoint);

}  // namespace tarnweld::text
