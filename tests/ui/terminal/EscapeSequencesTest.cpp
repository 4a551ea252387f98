/*
 * Checks how raw escape sequences, which arrive as an Escape key followed by characters, are
 * joined into single keys, and how a sequence still unfinished at the end of a batch is
 * recognized. Both tests write their input as bytes and turn it into keys with Typed; the first
 * compares only the key names of the result.
 */
#include "ui/terminal/EscapeSequences.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace tarnweld::ui {
namespace {

// Keys as curses gives them when it does not know the sequence: Escape, then characters.
std::vector<Key> Typed(const std::string& bytes) {
    std::vector<Key> keys;
    for (const char byte : bytes) {
        // "\x1b[H" becomes three keys: Escape, '[' and 'H'.
        keys.push_back(byte == '\x1b' ? Key{KeyName::Escape}
                                      : Key{KeyName::Character, static_cast<char32_t>(byte)});
    }
    return keys;
}

// Leaves out the characters, so a row that expects Character does not check which one it was.
std::vector<KeyName> Names(const std::vector<Key>& keys) {
    std::vector<KeyName> names;
    for (const Key& key : keys) {
        names.push_back(key.name);
    }
    return names;
}

TEST(EscapeSequencesTest, UnknownSequencesBecomeKeysInsteadOfAnEscape) {
    using enum KeyName;
    struct Case {
        std::string bytes;
        std::vector<KeyName> keys;
    };
    const Case cases[] = {
        {"\x1b", {Escape}},
        {"\x1b[1~", {Home}},
        {"\x1b[7~", {Home}},
        {"\x1b[4~", {End}},
        {"\x1b[3~", {Delete}},
        {"\x1b[5~\x1b[6~", {PageUp, PageDown}},
        {"\x1b[1;5C", {Right}},
        {"\x1b[H\x1b[F", {Home, End}},
        {"\x1bOA\x1bOH\x1bOM", {Up, Home, Enter}},
        {"\x1b[Z", {BackTab}},
        {"\x1b[2~", {Other}},  // Insert: nothing to do
        {"\x1bx", {Other}},    // Alt-x
        {"\x1b[", {Other}},    // cut short
        {"a\x1b[Ab", {Character, Up, Character}},
        {"\x1b\x1b", {Escape, Escape}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Names(JoinEscapeSequences(Typed(c.bytes))), c.keys) << c.bytes.substr(1);
    }
    // Built by hand, because Typed would turn a tab byte into a Character. A named key after
    // Escape is not part of a sequence, so both keys stay.
    const std::vector<Key> keys{{KeyName::Escape}, {KeyName::Tab}};
    EXPECT_EQ(Names(JoinEscapeSequences(keys)), (std::vector<KeyName>{Escape, Tab}));
}

// Where a batch of keys may end without cutting a key in two.
TEST(EscapeSequencesTest, KnowsWhenKeysEndInsideASequence) {
    // "\x1b[1;5" still lacks its final letter, while "\x1b[A1" was complete at 'A' and the '1' is
    // a key of its own.
    const std::pair<std::string, bool> cases[] = {
        {"", false},        {"a", false},      {"\x1b", true},     {"a\x1b", true},
        {"\x1b[", true},    {"\x1b[1", true},  {"\x1b[1;5", true}, {"\x1bO", true},
        {"\x1b[A", false},  {"\x1bOA", false}, {"\x1b[5~", false}, {"\x1bx", false},
        {"\x1b[A1", false}, {"12", false},
    };
    for (const auto& [bytes, inside] : cases) {
        EXPECT_EQ(EndsInsideASequence(Typed(bytes)), inside) << bytes;
    }
}

}  // namespace
}  // namespace tarnweld::ui
