#pragma once

namespace tarnweld::ui {

enum class KeyName {
    Character,
    Tab,
    BackTab,
    Enter,
    Escape,
    Backspace,
    Delete,
    Left,
    Right,
    Up,
    Down,
    PageUp,
    PageDown,
    Home,
    End,
    Resize,
    Other,
};

// One key from the terminal; character is set for KeyName::Character only.
struct Key {
    KeyName name = KeyName::Other;
    char32_t character = 0;
};

}  // namespace tarnweld::ui
