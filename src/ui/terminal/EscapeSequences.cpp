/*
 * Turns the raw Escape, bracket and parameter characters in one batch of keys into single named
 * keys. JoinEscapeSequences walks the batch once with an index that ReadControlSequence moves on
 * past what it consumes; the final byte, or for a tilde the number before it, picks the key.
 * EndsInsideASequence reads the same grammar from the back, so that a batch can be read on before
 * it is joined. Nothing is kept between calls, so a sequence split over two batches is not put
 * together.
 */
#include "ui/terminal/EscapeSequences.h"

#include <string>

namespace tarnweld::ui {

namespace {

bool IsCharacter(const Key& key, char32_t low, char32_t high) {
    return key.name == KeyName::Character && key.character >= low && key.character <= high;
}

KeyName FromFinal(char32_t final) {
    switch (final) {
        case U'A':
            return KeyName::Up;
        case U'B':
            return KeyName::Down;
        case U'C':
            return KeyName::Right;
        case U'D':
            return KeyName::Left;
        case U'H':
            return KeyName::Home;
        case U'F':
            return KeyName::End;
        case U'Z':
            return KeyName::BackTab;
        default:
            return KeyName::Other;
    }
}

// "ESC [ n ~" keys, by their first parameter; modifiers after a semicolon do not matter.
KeyName FromNumber(const std::string& parameters) {
    // Without a semicolon find gives npos and the whole text is taken; "3;5" gives "3", so Delete.
    const std::string first = parameters.substr(0, parameters.find(';'));
    if (first == "1" || first == "7") {
        return KeyName::Home;
    }
    if (first == "4" || first == "8") {
        return KeyName::End;
    }
    if (first == "3") {
        return KeyName::Delete;
    }
    if (first == "5") {
        return KeyName::PageUp;
    }
    if (first == "6") {
        return KeyName::PageDown;
    }
    return KeyName::Other;
}

// Reads a control sequence after "ESC [" from keys[i] on; i ends past its final byte.
KeyName ReadControlSequence(const std::vector<Key>& keys, std::size_t& i) {
    std::string parameters;
    while (i < keys.size() && IsCharacter(keys[i], 0x20, 0x3F)) {
        parameters += static_cast<char>(keys[i++].character);
    }
    // The key that breaks the sequence off is not consumed, so the caller's loop handles it as a
    // key of its own.
    if (i == keys.size() || !IsCharacter(keys[i], 0x40, 0x7E)) {
        return KeyName::Other;
    }
    const char32_t final = keys[i++].character;
    return final == U'~' ? FromNumber(parameters) : FromFinal(final);
}

}  // namespace

std::vector<Key> JoinEscapeSequences(const std::vector<Key>& keys) {
    std::vector<Key> joined;
    for (std::size_t i = 0; i < keys.size();) {
        const Key& key = keys[i++];
        // An Escape at the end of the batch, or before a named key such as a second Escape, begins
        // no sequence here.
        if (key.name != KeyName::Escape || i == keys.size() || keys[i].name != KeyName::Character) {
            joined.push_back(key);
            continue;
        }
        const Key& next = keys[i++];
        if (IsCharacter(next, U'[', U'[')) {
            joined.push_back({ReadControlSequence(keys, i)});
        } else if (IsCharacter(next, U'O', U'O') && i < keys.size() &&
                   IsCharacter(keys[i], 0x40, 0x7E)) {
            const char32_t final = keys[i++].character;
            joined.push_back({final == U'M' ? KeyName::Enter : FromFinal(final)});
        } else {
            // The character after the Escape is already consumed, so an Alt chord types nothing
            // into a pane.
            joined.push_back({KeyName::Other});
        }
    }
    return joined;
}

bool EndsInsideASequence(const std::vector<Key>& keys) {
    // Back over parameter bytes to what began them.
    std::size_t start = keys.size();
    // For Escape, "[", "1", ";" start goes from 4 to 2, and the two keys before it are the
    // introducer.
    while (start != 0 && IsCharacter(keys[start - 1], 0x20, 0x3F)) {
        --start;
    }
    const auto escapeThen = [&keys](std::size_t at, char32_t introducer) {
        return at >= 2 && keys[at - 2].name == KeyName::Escape &&
               IsCharacter(keys[at - 1], introducer, introducer);
    };
    if (escapeThen(start, U'[')) {
        return true;
    }
    // With parameter bytes at the end only "ESC [" leaves a sequence open: Escape and "5" are a
    // finished chord.
    const std::size_t end = keys.size();
    return start == end &&
           ((end >= 1 && keys[end - 1].name == KeyName::Escape) || escapeThen(end, U'O'));
}

}  // namespace tarnweld::ui
